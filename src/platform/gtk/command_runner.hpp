#pragma once

#include "app/dispatch.hpp"

#include <nlohmann/json.hpp>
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

// Answers the page's calls one at a time, in the order they came. A long command (sealing a
// large diary, an import) runs on a thread of its own, so that the window goes on drawing and the
// page can show its progress; its answer goes back on the main thread, and calls that come
// meanwhile wait behind it. Any other call, with nothing waiting, is answered at once.
class CommandRunner {
  public:
    using Answer = std::function<Reply(const nlohmann::json& request)>;

    // `answer` answers a call, read from its JSON text.
    explicit CommandRunner(Answer answer);
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;
    CommandRunner(CommandRunner&&) = delete;
    CommandRunner& operator=(CommandRunner&&) = delete;
    // Calls still waiting are dropped; the one running is let finish.
    ~CommandRunner();

    enum class Length { Short, Long };

    // Answers one call through `reply` with a value of `context`, at once or from the thread.
    void submit(nlohmann::json request, Length length, WebKitScriptMessageReply* reply,
                JSCContext* context);

    // A call of the shell's own (a background sync), run on the thread in order with the page's
    // calls; its answer goes to `done` on the main thread.
    using Done = std::function<void(const Reply& answer)>;
    void run(nlohmann::json request, Done done);

  private:
    struct Call;
    struct CallDelete {
        void operator()(Call* call) const;
    };
    using CallPtr = std::unique_ptr<Call, CallDelete>;

    void enqueue(CallPtr call);
    void serve(const std::stop_token& stop);
    std::size_t outstanding();
    static gboolean deliver(gpointer data);
    static void release(gpointer data);

    const Answer m_answer;
    std::mutex m_mutex;
    std::condition_variable_any m_ready;
    std::deque<CallPtr> m_calls;
    // Calls handed to the thread whose answers the page has not had yet; while there are any,
    // every call goes behind them, so that the page gets its answers in order.
    std::size_t m_outstanding = 0;
    // Declared last, so that it is joined before anything it uses is destroyed.
    std::jthread m_thread;
};

}  // namespace quillnest::platform::gtk
