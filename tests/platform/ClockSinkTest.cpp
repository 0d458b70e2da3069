// The monotonic performance counter and the message sink.
#include "platform/Clock.h"
#include "platform/MessageSink.h"

#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <time.h>

#include <thread>

// The counter never goes back and counts nanoseconds against the monotonic clock.
TEST(Clock, CounterIsMonotonicNanoseconds)
{
    EXPECT_EQ(platform::PerformanceFrequency(), 1'000'000'000);
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const int64_t before = static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    int64_t last = platform::PerformanceCounter();
    EXPECT_GE(last, before);
    for (int i = 0; i < 10000; ++i) {
        const int64_t now = platform::PerformanceCounter();
        ASSERT_GE(now, last);
        last = now;
    }
    clock_gettime(CLOCK_MONOTONIC, &ts);
    EXPECT_LE(last, static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec);
}

// The default sink writes caption and text to standard error and answers OK; a recording sink
// replaces it and the default comes back when it goes.
TEST(MessageSink, DefaultWritesToStandardErrorAndCanBeReplaced)
{
    testing::internal::CaptureStderr();
    const int answer =
        platform::ShowMessage("Document >x< not found", "Error", platform::MessageIcon::Error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Document >x< not found\n");
    EXPECT_EQ(answer, platform::kMessageAnswerOk);
    {
        RecordingMessageSink sink;
        sink.answer = 7;
        EXPECT_EQ(platform::ShowMessage("text", "caption", platform::MessageIcon::Warning), 7);
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].text, "text");
        EXPECT_EQ(sink.messages[0].caption, "caption");
        EXPECT_EQ(sink.messages[0].icon, platform::MessageIcon::Warning);
        EXPECT_EQ(&platform::CurrentMessageSink(), &sink);
    }
    EXPECT_EQ(dynamic_cast<RecordingMessageSink*>(&platform::CurrentMessageSink()), nullptr);
}

// A sink belongs to the thread that installed it: another thread shows on the default, or on
// the sink it installed itself, and neither sees what the other says.
TEST(MessageSink, EachThreadShowsOnItsOwnSink)
{
    RecordingMessageSink mine;
    bool otherSawDefault = false;
    size_t otherHeard = 0;
    std::thread other([&] {
        otherSawDefault =
            dynamic_cast<RecordingMessageSink*>(&platform::CurrentMessageSink()) == nullptr;
        RecordingMessageSink theirs;
        platform::ShowMessage("from the other thread", "caption", platform::MessageIcon::Error);
        otherHeard = theirs.messages.size();
    });
    other.join();
    EXPECT_TRUE(otherSawDefault);
    EXPECT_EQ(otherHeard, 1u);
    EXPECT_TRUE(mine.messages.empty());
    EXPECT_EQ(&platform::CurrentMessageSink(), &mine);
}
