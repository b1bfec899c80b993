#include "platform/gtk/command_runner.hpp"

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/page_reply.hpp"

namespace quillnest::platform::gtk {

struct CommandRunner::Call {
    nlohmann::json request;
    ReplyPtr reply;
    GObjectPtr<JSCContext> context;
    Reply answer{};
    // For a call of the shell's own, which has no reply: where its answer goes.
    Done done{};
    // Set for a call answered by the thread, which counts it as outstanding until delivered.
    CommandRunner* runner = nullptr;
};

void CommandRunner::CallDelete::operator()(Call* call) const {
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the one owner of a call hands it back here
    delete call;
}

CommandRunner::CommandRunner(Answer answer)
    : m_answer(std::move(answer)), m_thread([this](const std::stop_token& stop) { serve(stop); }) {}

CommandRunner::~CommandRunner() {
    m_thread.request_stop();
    m_thread.join();
    // The replies still queued are let go here, on the main thread, like every other.
    const std::scoped_lock lock(m_mutex);
    m_calls.clear();
}

void CommandRunner::submit(nlohmann::json request, Length length, WebKitScriptMessageReply* reply,
                           JSCContext* context) {
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): owned by CallPtr from here on
    CallPtr call(new Call{
        .request = std::move(request),
        .reply = decltype(Call::reply)(webkit_script_message_reply_ref(reply)),
        .context = GObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(context))),
    });
    // Only this, the main thread, adds calls and delivers the thread's answers, so nothing can
    // change the count between the look and the answer.
    if (length == Length::Short && outstanding() == 0) {
        call->answer = m_answer(call->request);
        deliver(call.get());
        return;
    }
    enqueue(std::move(call));
}

void CommandRunner::run(nlohmann::json request, Done done) {
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): owned by CallPtr from here on
    CallPtr call(new Call{.request = std::move(request),
                          .reply = nullptr,
                          .context = nullptr,
                          .done = std::move(done)});
    enqueue(std::move(call));
}

void CommandRunner::enqueue(CallPtr call) {
    {
        const std::scoped_lock lock(m_mutex);
        call->runner = this;
        ++m_outstanding;
        m_calls.push_back(std::move(call));
    }
    m_ready.notify_one();
}

std::size_t CommandRunner::outstanding() {
    const std::scoped_lock lock(m_mutex);
    return m_outstanding;
}

void CommandRunner::serve(const std::stop_token& stop) {
    while (true) {
        CallPtr call;
        {
            std::unique_lock lock(m_mutex);
            if (!m_ready.wait(lock, stop, [this] { return !m_calls.empty(); })) {
                return;
            }
            call = std::move(m_calls.front());
            m_calls.pop_front();
        }
        call->answer = m_answer(call->request);
        // The main thread answers the page and lets the call go. The page waits on every answer,
        // and at start-up the main loop is busy with WebKit's own work at default priority: an
        // answer queued behind it would hold back the first screen.
        g_main_context_invoke_full(nullptr, G_PRIORITY_HIGH, deliver, call.release(), release);
    }
}

gboolean CommandRunner::deliver(gpointer data) {
    const auto& call = *static_cast<Call*>(data);
    if (call.done) {
        call.done(call.answer);
    } else {
        answer_page(call.reply.get(), call.context.get(), call.answer);
    }
    if (call.runner != nullptr) {
        const std::scoped_lock lock(call.runner->m_mutex);
        --call.runner->m_outstanding;
    }
    return G_SOURCE_REMOVE;
}

void CommandRunner::release(gpointer data) {
    const CallPtr call(static_cast<Call*>(data));
}

}  // namespace quillnest::platform::gtk
