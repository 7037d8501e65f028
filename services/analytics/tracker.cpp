/*
 * Turns events into JSON records and passes them to a record queue. The public calls share one
 * instance through g_tracker and read or change it under g_trackerLock; AddEventLocked does the
 * checking and building while its caller holds that lock. Init has to come first, since events and
 * super properties that arrive without an instance are dropped, not kept for later. Shutdown
 * detaches the instance under the lock, then closes the queue outside it.
 */
#include "services/analytics/tracker.h"

#include <windows.h>

#include <cstdio>

#include "services/analytics/property_checks.h"

namespace analytics_sdk {

namespace {

// Guards the instance pointer and everything the instance holds outside its
// record queue: the super properties are merged on the initialising thread
// while the worker thread copies them into records.
std::mutex g_trackerLock;
// Owned here: Init creates the instance and Shutdown deletes it. After a Shutdown the pointer is
// null again, so a later Init builds a new instance.
Tracker* g_tracker = nullptr;

const char kLibName[] = "cpp";
const char kLibVersion[] = "0.8";

// UTC wall clock time. A value 10,000,000 ticks past the start of 1970 comes out as 1000.
int64_t NowMilliseconds() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks;
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    // 100-ns ticks since 1601 to milliseconds since 1970.
    return static_cast<int64_t>((ticks.QuadPart - 116444736000000000ULL) / 10000ULL);
}

}  // namespace

Tracker::Tracker(const std::wstring& stagingPath, const std::vector<std::string>& servers,
                 const std::string& distinctId)
    : m_distinctId(distinctId), m_queue(std::make_shared<RecordQueue>(stagingPath, servers)) {
    m_superProperties.SetString("$lib", kLibName);
    m_superProperties.SetString("$lib_version", kLibVersion);
}

bool Tracker::Init(const std::wstring& stagingPath, const std::vector<std::string>& servers,
                   const std::string& distinctId) {
    // Checked before the instance is looked up, so a bad id answers false even when an instance
    // already exists.
    if (!utils::CheckIdText(distinctId, "Distinct ID")) {
        return false;
    }
    std::lock_guard<std::mutex> lock(g_trackerLock);
    if (!g_tracker) {
        g_tracker = new Tracker(stagingPath, servers, distinctId);
    }
    return true;
}

void Tracker::Track(const std::string& eventName, const PropertiesNode& properties) {
    std::lock_guard<std::mutex> lock(g_trackerLock);
    if (!g_tracker) {
        return;
    }
    g_tracker->AddEventLocked("track", eventName, properties, g_tracker->m_distinctId, "");
}

bool Tracker::AddEvent(const std::string& type, const std::string& eventName, const PropertiesNode& properties,
                       const std::string& distinctId, const std::string& originalId) {
    std::lock_guard<std::mutex> lock(g_trackerLock);
    if (!g_tracker) {
        return false;
    }
    return g_tracker->AddEventLocked(type, eventName, properties, distinctId, originalId);
}

// The caller holds g_trackerLock, which is not recursive: calling one of the public functions from
// here would deadlock. The checks come before the queue is touched, so a refused event leaves
// nothing behind.
bool Tracker::AddEventLocked(const std::string& type, const std::string& eventName,
                             const PropertiesNode& properties, const std::string& distinctId,
                             const std::string& originalId) {
    for (const auto& entry : properties.Entries()) {
        if (!utils::CheckVariableName(entry.first, "Property Key")) {
            return false;
        }
        // The steps below read timeValue and stringValue without looking at the type, so the
        // event's own values are settled here.
        if (entry.first == "$time" && entry.second.type != utils::PropertyValue::kDateTime) {
            fprintf(stderr, "The property '$time' should be DateTime type.\n");
            return false;
        }
        if (entry.first == "$project" && entry.second.type != utils::PropertyValue::kString) {
            fprintf(stderr, "The property '$project' should be String type.\n");
            return false;
        }
    }
    if (type == "track" && !utils::CheckVariableName(eventName, "Event Name")) {
        return false;
    }
    if (type == "track_signup" && !utils::CheckIdText(originalId, "Original ID")) {
        return false;
    }

    PropertiesNode merged;
    // A substring test: "track" and "track_signup" both pass, while a type such as "profile_set"
    // goes out without super properties.
    if (type.find("track") != std::string::npos) {
        merged.MergeFrom(m_superProperties);
    }
    merged.MergeFrom(properties);

    int64_t time = 0;
    // The time moves from the properties to the record's own member: 1700000000 seconds and 250
    // milliseconds give 1700000000250. It is computed before Remove, because value points into
    // merged.
    if (const utils::PropertyValue* value = merged.Find("$time")) {
        time = value->timeValue.seconds * 1000 + value->timeValue.milliseconds;
        merged.Remove("$time");
    } else {
        time = NowMilliseconds();
    }
    std::string project;
    if (const utils::PropertyValue* value = merged.Find("$project")) {
        project = value->stringValue;
        merged.Remove("$project");
    }
    if (m_loginFlag) {
        merged.SetBool("$is_login_id");
    }

    utils::ObjectNode lib;
    lib.SetString("$lib", kLibName);
    lib.SetString("$lib_version", kLibVersion);
    lib.SetString("$lib_method", "code");

    utils::ObjectNode record;
    record.SetString("type", type);
    record.SetInt64("time", time);
    record.SetString("distinct_id", distinctId);
    record.SetObject("properties", merged);
    record.SetObject("lib", lib);
    if (!project.empty()) {
        record.SetString("project", project);
    }
    if (type == "track" || type == "track_signup") {
        record.SetString("event", eventName);
    }
    if (type == "track_signup") {
        record.SetString("original_id", originalId);
    }
    m_queue->Add(record.ToJson());
    return true;
}

void Tracker::MergeSuperProperties(const PropertiesNode& node) {
    std::lock_guard<std::mutex> lock(g_trackerLock);
    if (g_tracker) {
        g_tracker->m_superProperties.MergeFrom(node);
    }
}

void Tracker::Shutdown() {
    Tracker* tracker = nullptr;
    {
        // The inner scope releases the lock before Close, so other threads are not held up by it
        // and already find no instance. Deleting the tracker gives up only its own share of the
        // queue; holders from Queue() keep theirs.
        std::lock_guard<std::mutex> lock(g_trackerLock);
        tracker = g_tracker;
        g_tracker = nullptr;
    }
    if (tracker) {
        tracker->m_queue->Close();
        delete tracker;
    }
}

std::shared_ptr<RecordQueue> Tracker::Queue() {
    std::lock_guard<std::mutex> lock(g_trackerLock);
    return g_tracker ? g_tracker->m_queue : nullptr;
}

}  // namespace analytics_sdk
