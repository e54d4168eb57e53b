#pragma once
// A user played by a script inside modal windows, which hold the test's own
// waits: each step acts when its moment comes, checked from a timer.
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kx::test {

// Steps played from a timer, so they also run inside modal windows. A
// modal window holds the test's own wait, so the script keeps the time: past
// its limit it fails and calls `rescue`, which ends the modal windows.
class Script {
public:
    explicit Script(std::function<void()> rescue, std::chrono::milliseconds limit = std::chrono::seconds(30))
        : rescue_(std::move(rescue)), deadline_(std::chrono::steady_clock::now() + limit)
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Run(); });
        timer_.start();
    }
    Script &Then(std::string what, std::function<bool()> ready, std::function<void()> act = {})
    {
        steps_.push_back({std::move(what), std::move(ready), std::move(act)});
        return *this;
    }
    bool Done() const { return next_ == steps_.size(); }
    std::string Waiting() const { return Done() ? "nothing" : steps_[next_].what; }

private:
    struct Step {
        std::string what;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void Run()
    {
        if (running_ || Done())
            return;
        if (std::chrono::steady_clock::now() > deadline_) {
            ADD_FAILURE() << "script timed out waiting for " << Waiting();
            next_ = steps_.size();
            rescue_();
            return;
        }
        running_ = true;
        while (next_ < steps_.size() && steps_[next_].ready()) {
            auto act = steps_[next_++].act;
            if (act)
                act();
        }
        running_ = false;
    }
    std::function<void()> rescue_;
    std::chrono::steady_clock::time_point deadline_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    bool running_ = false;
    QTimer timer_;
};

} // namespace kx::test
