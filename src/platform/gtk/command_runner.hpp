#pragma once

#include <webkit2/webkit2.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace quillnest::platform::gtk {

// Answers the page's calls one at a time, in the order they came, on a thread of its own, so that
// a long command (sealing a large diary, an import) leaves the window drawing and the page able
// to show its progress. Each answer goes back to the page on the main thread.
class CommandRunner {
  public:
    // `answer` turns a call's JSON text into the text the page receives.
    explicit CommandRunner(std::function<std::string(const std::string&)> answer);
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;
    CommandRunner(CommandRunner&&) = delete;
    CommandRunner& operator=(CommandRunner&&) = delete;
    // Calls still waiting are dropped; the one running is let finish.
    ~CommandRunner();

    // Queues one call, to be answered through `reply` with a value of `context`.
    void submit(std::string message, WebKitScriptMessageReply* reply, JSCContext* context);

  private:
    struct Call;
    struct CallDelete {
        void operator()(Call* call) const;
    };
    using CallPtr = std::unique_ptr<Call, CallDelete>;

    void serve(const std::stop_token& stop);
    static gboolean deliver(gpointer data);
    static void release(gpointer data);

    const std::function<std::string(const std::string&)> m_answer;
    std::mutex m_mutex;
    std::condition_variable_any m_ready;
    std::deque<CallPtr> m_calls;
    // Declared last, so that it is joined before anything it uses is destroyed.
    std::jthread m_thread;
};

}  // namespace quillnest::platform::gtk
