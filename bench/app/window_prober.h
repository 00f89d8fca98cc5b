#pragma once

#include <windows.h>

#include <atomic>
#include <thread>

#include "bench_clock.h"

// How long a window's thread is kept from its messages: a message sent from
// another thread is taken only when the window's thread looks for messages,
// so the round trip of each probe is how long that thread was busy with
// something else. Probes follow each other a millisecond apart until Stop.
class WindowProber {
public:
    explicit WindowProber(HWND window) : thread([this, window] { Probe(window); }) {}
    WindowProber(const WindowProber&) = delete;
    WindowProber& operator=(const WindowProber&) = delete;
    ~WindowProber() { Stop(); }

    // Forgets what was measured so far: the next figures start from now.
    void Restart() {
        longest = 0.0;
        longestAt = 0.0;
        answered = 0;
        begun = secondsNow();
    }
    // The longest round trip, in seconds.
    double Longest() const { return longest; }
    // Seconds from the (re)start to the longest round trip.
    double LongestAt() const { return longestAt; }
    int Answered() const { return answered; }

    // Called on the window's thread: the last probe may wait for its answer.
    double Stop() {
        probing = false;
        while (!stopped) {
            MSG pending;
            while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&pending);
            Sleep(1);
        }
        if (thread.joinable()) thread.join();
        return longest;
    }

private:
    void Probe(HWND window) {
        while (probing) {
            const double sent = secondsNow();
            DWORD_PTR answer = 0;
            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer);
            const double blocked = secondsNow() - sent;
            if (blocked > longest) {
                longest = blocked;
                longestAt = sent - begun;
            }
            ++answered;
            Sleep(1);
        }
        stopped = true;
    }

    std::atomic<bool> probing{true};
    std::atomic<bool> stopped{false};
    std::atomic<double> longest{0.0};
    std::atomic<double> longestAt{0.0};
    std::atomic<double> begun{secondsNow()};
    std::atomic<int> answered{0};
    // Last, so that it starts once everything above is set.
    std::thread thread;
};
