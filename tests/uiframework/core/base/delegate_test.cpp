/*
 * Checks that a delegate is identified by its object and member together, and that a delegate list
 * calls its entries in the order they were added. Recorder objects write their calls to one shared
 * string, so a single comparison shows who was called, in which order and with what argument. The
 * handler's return value steers the list: false ends the round and becomes the result.
 */
#include "uiframework/core/base/delegate.h"

#include <gtest/gtest.h>

#include <string>

using SkinUI::CDelegate;
using SkinUI::CDelegateList;

namespace {

// A handler that records each call in a shared journal.
class Recorder {
public:
    // The journal is only pointed to, so it must outlive the recorder.
    Recorder(std::string* journal, char name) : m_journal(journal), m_name(name) {}
    bool Yes(void* param) {
        Note('+', param);
        return true;
    }
    bool No(void* param) {
        Note('-', param);
        return false;
    }

private:
    // Adds one entry: name, sign, argument and a space, so a called with "x" through Yes writes
    // "a+x ". A non-null param must point to a zero-terminated string.
    void Note(char kind, void* param) {
        m_journal->push_back(m_name);
        m_journal->push_back(kind);
        if (param) m_journal->append(static_cast<const char*>(param));
        m_journal->push_back(' ');
    }
    std::string* m_journal;
    char m_name;
};

// Adds nothing of its own; it gives a delegate whose object type differs from the class that holds
// the member.
class DerivedRecorder : public Recorder {
public:
    using Recorder::Recorder;
};

// The first type is that of the object, the second the class the member belongs to.
typedef CDelegate<Recorder, Recorder> RecorderDelegate;

}  // namespace

TEST(DelegateTest, EqualityComparesObjectAndMember) {
    std::string journal;
    Recorder a(&journal, 'a');
    Recorder b(&journal, 'b');
    EXPECT_TRUE(RecorderDelegate(&a, &Recorder::Yes).Equals(RecorderDelegate(&a, &Recorder::Yes)));
    EXPECT_FALSE(RecorderDelegate(&a, &Recorder::Yes).Equals(RecorderDelegate(&a, &Recorder::No)));
    EXPECT_FALSE(RecorderDelegate(&a, &Recorder::Yes).Equals(RecorderDelegate(&b, &Recorder::Yes)));
}

TEST(DelegateTest, ASourceKeepsOneCopyOfEachPairAndFiresInOrder) {
    std::string journal;
    Recorder a(&journal, 'a');
    Recorder b(&journal, 'b');
    DerivedRecorder d(&journal, 'd');
    CDelegateList source;
    EXPECT_FALSE(source.HasDelegates());
    // An empty list counts as agreement.
    EXPECT_TRUE(source.Fire(nullptr));
    {
        RecorderDelegate first(&a, &Recorder::Yes);
        source.Add(first);
        source.Add(first);                                 // the same pair again
        source.Add(RecorderDelegate(&a, &Recorder::Yes));  // an equal pair
        source.Add(RecorderDelegate(&b, &Recorder::Yes));
        source.Add(RecorderDelegate(&a, &Recorder::No));
        source.Add(CDelegate<DerivedRecorder, Recorder>(&d, &Recorder::Yes));
    }  // the source fires its own copies
    EXPECT_TRUE(source.HasDelegates());
    EXPECT_EQ(4, source.GetCount());
    // A writable array, because a string literal does not convert to the void* that Fire takes.
    char arg[] = "x";
    EXPECT_FALSE(source.Fire(arg));
    EXPECT_EQ("a+x b+x a-x ", journal);  // stops at the first false: d is not called
}

TEST(DelegateTest, AllTrueFiresEveryDelegate) {
    std::string journal;
    Recorder a(&journal, 'a');
    DerivedRecorder d(&journal, 'd');
    CDelegateList source;
    // The derived object is added first, so the journal also proves that order follows the adding.
    source.Add(CDelegate<DerivedRecorder, Recorder>(&d, &Recorder::Yes));
    source.Add(RecorderDelegate(&a, &Recorder::Yes));
    EXPECT_TRUE(source.Fire(nullptr));
    EXPECT_EQ("d+ a+ ", journal);
}
