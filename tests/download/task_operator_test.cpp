/*
 * Drives a CTaskOperator against a recording task manager and checks which commands reach it, in
 * what order and with which values. Calls on the operator queue commands, and its worker hands
 * them to the manager given to Start. Stop drops what is still queued, so a test first waits until
 * the commands it counts have entered the manager.
 */
#include "download/task_operator.h"

#include "tests/download/recording_task_manager.h"

#include <gtest/gtest.h>

#include <thread>

using dltest::CapturedLog;
using dltest::RecordingTaskManager;
using ns_FYR::CTaskOperator;
using ns_FYR::TaskCommand;

namespace {

// Stops the operator from another thread and returns once the stop request
// is visible, leaving the stopping thread to the caller.
std::thread StopWhileHeld(CTaskOperator& op)
{
    // Run on its own thread because the worker may still be held inside a command, which the
    // caller releases only later.
    std::thread stopper([&op] { op.Stop(); });
    while (!op.StopRequested()) std::this_thread::yield();
    // The caller must join it: destroying a joinable std::thread terminates the process.
    return stopper;
}

} // namespace

TEST(TaskOperator, HandlesCommandsInOrderWithEveryValueAndLogsEach) {
    CapturedLog log;
    RecordingTaskManager tasks;
    CTaskOperator op;
    ASSERT_TRUE(op.Start(&tasks));

    EXPECT_TRUE(op.AddTask(L"http://h/a.exe", L"C:\\d", L"r", 7, L"1.2", L"abc", 3, 1, 16, 8));
    EXPECT_TRUE(op.StopTask(7));
    EXPECT_TRUE(op.ResumeTask(7));
    EXPECT_TRUE(op.RemoveTask(7));
    TaskCommand removeAll;
    removeAll.command = ns_FYR::TASK_CMD_REMOVE_ALL;
    op.PushCommand(removeAll);
    // Seven commands are pushed but six recorded, as type 9 reaches no manager method. Entry of
    // the sixth, pushed after it, shows that the worker got past it.
    TaskCommand unknown;
    unknown.command = 9;
    unknown.taskId = 4;
    op.PushCommand(unknown);
    TaskCommand last;
    last.command = ns_FYR::TASK_CMD_STOP;
    last.taskId = 8;
    op.PushCommand(last);
    ASSERT_TRUE(tasks.WaitForEntered(6));
    op.Stop();

    const auto commands = tasks.Commands();
    ASSERT_EQ(commands.size(), 6u);
    const char* names[] = {"add", "stop", "resume", "remove", "removeall", "stop"};
    const int ids[] = {7, 7, 7, 7, 0, 8};
    for (size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(commands[i].name, names[i]) << i;
        EXPECT_EQ(commands[i].taskId, ids[i]) << i;
    }
    const auto& add = commands[0];
    EXPECT_EQ(add.url, L"http://h/a.exe");
    EXPECT_EQ(add.saveDir, L"C:\\d");
    EXPECT_EQ(add.reservedText, L"r");
    EXPECT_EQ(add.exeVersion, L"1.2");
    EXPECT_EQ(add.md5, L"abc");
    EXPECT_EQ(add.reservedValue, 3);
    EXPECT_EQ(add.flags, 1);
    EXPECT_EQ(add.segments, 16);
    EXPECT_EQ(add.maxConcurrent, 8);

    // An add fills only pid, the others only taskid; an unknown command is
    // logged and does nothing.
    const std::string text = log.Text();
    const char* lines[] = {"[INFO] handle type=[0], pid=[7], taskid=[0]", "[INFO] handle type=[2], pid=[0], taskid=[7]",
                           "[INFO] handle type=[3], pid=[0], taskid=[7]", "[INFO] handle type=[1], pid=[0], taskid=[7]",
                           "[INFO] handle type=[4], pid=[0], taskid=[0]", "[INFO] handle type=[9], pid=[0], taskid=[4]"};
    size_t at = 0;
    for (const char* line : lines) {
        // Each search begins at the previous match, which enforces the order; after a miss, at is
        // npos and the later searches fail too.
        at = text.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << text;
    }
}

TEST(TaskOperator, StopDropsCommandsStillQueued) {
    RecordingTaskManager tasks;
    CTaskOperator op;
    ASSERT_TRUE(op.Start(&tasks));
    // Held before the first push, so that the worker cannot finish command 1 while 2 and 3 are
    // being queued.
    tasks.Hold();
    op.RemoveTask(1);
    ASSERT_TRUE(tasks.WaitForEntered(1)); // the worker is inside the first command
    op.RemoveTask(2);
    op.StopTask(3);

    std::thread stopper = StopWhileHeld(op);
    // Released only once the stop request is visible; earlier, the worker could go on to command
    // 2.
    tasks.Release();
    stopper.join();

    const auto commands = tasks.Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].taskId, 1);
}

TEST(TaskOperator, StartRefusesNullAndSecondManager) {
    RecordingTaskManager tasks, other;
    CTaskOperator op;
    op.Stop(); // no worker yet: nothing to do
    EXPECT_FALSE(op.Start(nullptr));
    EXPECT_TRUE(op.Start(&tasks));
    // The refused start must leave the first manager in place: command 5 lands in tasks, and other
    // stays empty.
    EXPECT_FALSE(op.Start(&other));
    op.RemoveTask(5);
    ASSERT_TRUE(tasks.WaitForEntered(1));
    op.Stop();
    op.Stop(); // a second stop is harmless
    EXPECT_EQ(tasks.Commands().size(), 1u);
    EXPECT_TRUE(other.Commands().empty());
}
