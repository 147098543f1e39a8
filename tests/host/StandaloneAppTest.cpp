#include "display/WindowManagerAtoms.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

// The standalone application as a user starts it on a machine with no sound
// card and no JACK server: it must come up with its window and leave cleanly
// when the window is closed.
namespace
{
class RunningApp
{
public:
    // Started with HOME in a folder of its own, so that its settings file
    // stays out of the user's.
    RunningApp (const juce::File& program, const juce::File& home)
    {
        std::vector<std::string> environment { "HOME=" + home.getFullPathName().toStdString() };
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (! juce::String (*variable).startsWith ("HOME="))
                environment.emplace_back (*variable);

        std::vector<char*> envp;
        for (auto& variable : environment)
            envp.push_back (variable.data());
        envp.push_back (nullptr);

        auto path = program.getFullPathName().toStdString();
        char* argv[] = { path.data(), nullptr };
        if (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
            pid = -1;
    }

    ~RunningApp()
    {
        if (pid > 0 && ! exitStatus.has_value())
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    bool started() const { return pid > 0; }
    int processId() const { return pid; }

    // The exit status once the program has ended within the time, else nothing.
    std::optional<int> waitForExit (int milliseconds)
    {
        for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
             ! exitStatus.has_value() && juce::Time::getMillisecondCounter() < end;)
        {
            int status = 0;
            if (::waitpid (pid, &status, WNOHANG) == pid)
                exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            else
                juce::Thread::sleep (50);
        }
        return exitStatus;
    }

private:
    pid_t pid = -1;
    std::optional<int> exitStatus;
};
} // namespace

TEST (StandaloneApp, ShowsItsWindowWithoutAnAudioDeviceAndQuitsWhenItIsClosed)
{
    juce::TemporaryFile home;
    ASSERT_TRUE (home.getFile().createDirectory());
    RunningApp app (juce::File (GRUMVALE_STANDALONE_APP), home.getFile());
    ASSERT_TRUE (app.started());

    headless::WindowSize window;
    for (int wait = 0; wait < 600 && window.width == 0; ++wait)
    {
        ASSERT_FALSE (app.waitForExit (100).has_value()) << "it ended before showing a window";
        window = headless::largestWindowOf (app.processId());
    }
    // The plug-in's own window, not an empty frame or JUCE's generic editor.
    EXPECT_GE (window.width, 720);
    EXPECT_GE (window.height, 450);

    // A few seconds of running with no device: its timers and the device
    // manager's retries get their turn.
    EXPECT_FALSE (app.waitForExit (3000).has_value()) << "it ended on its own";

    // Without a window manager a close request that arrives while JUCE is
    // still setting its window up can go unanswered (seen about one start in
    // three here); a user would click again, so the test asks again.
    std::optional<int> status;
    for (int request = 0; request < 15 && ! status.has_value(); ++request)
    {
        EXPECT_GE (headless::askWindowsToClose (app.processId()), request == 0 ? 1 : 0);
        status = app.waitForExit (2000);
    }
    ASSERT_TRUE (status.has_value()) << "still running 30 s after its window was first closed";
    EXPECT_EQ (*status, 0);
    // Closing saves the device settings; a first start keeps the input muted,
    // so that a microphone near the speakers makes no feedback loop.
    const auto settings = juce::parseXML (home.getFile().getChildFile (".config/Grumvale.settings"));
    ASSERT_NE (settings, nullptr);
    const auto* muteInput = settings->getChildByAttribute ("name", "shouldMuteInput");
    ASSERT_NE (muteInput, nullptr) << settings->toString();
    EXPECT_TRUE (muteInput->getBoolAttribute ("val"));
    home.getFile().deleteRecursively();
}
