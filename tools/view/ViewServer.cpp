/*
 * Ties a board session to the web page that shows it. The constructor registers the handlers on a
 * PageHttp and then listens; a request passes the guard first and then reaches the handler for its
 * path, which answers with a file, JSON or text. Handlers that act on the board also ask the watch
 * for a fresh look, and events taken from the hub go out on the open event streams. serve() blocks
 * until stop() is called from another thread.
 */
#include "tools/view/ViewServer.h"

#include <stdexcept>

#include <httplib.h>

#include "tools/view/BoardWatch.h"
#include "tools/view/EventHub.h"
#include "tools/view/ModulePins.h"
#include "tools/view/PageFiles.h"
#include "tools/view/PageHttp.h"
#include "tools/view/ProbeInputs.h"
#include "tools/view/RequestGuard.h"
#include "tools/view/TraceCapture.h"

namespace kestrevane::view {
namespace {

constexpr const char* kJson = "application/json";
// An open event stream looks for a closed hub this often, so the server can go down.
constexpr std::chrono::milliseconds kEventWait{500};
// Roomy for the inputs: a UART text of 1000 bytes, percent-encoded at three bytes each, comes to
// 3000 of these 16384.
constexpr std::size_t kMaxBody = 16 * 1024;

const char* kind_name(PinKind kind) {
    switch (kind) {
    case PinKind::io: return "io";
    case PinKind::power: return "power";
    case PinKind::other: return "other";
    }
    return "other";
}

// Describes the fixed board for the page: module pin 1, for one, goes out with number 1, name
// "GND" and kind "power".
std::string layout_json() {
    nlohmann::json pins = nlohmann::json::array();
    for (const ModulePin& pin : module_pins()) {
        pins.push_back({{"number", pin.number}, {"name", pin.name}, {"kind", kind_name(pin.kind)}});
    }
    return json_line({{"module", pins}, {"leds", leds()}, {"console", console_pins()}, {"watched", watched_pins()}});
}

void reply(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    response.set_content(json_line(body), kJson);
}

// A missing parameter reads as an empty string, so the request builders' own checks turn it down
// like any other bad value.
std::string param(const httplib::Request& request, const char* name) {
    return request.has_param(name) ? request.get_param_value(name) : std::string();
}

}  // namespace

// Holds what the handlers share. They capture `this`, so an Impl must stay where it is while
// requests are served.
struct ViewServer::Impl {
    BoardSession& session;
    // Declared before the watch, which is constructed with it, and so destroyed after it.
    EventHub hub;
    BoardWatch watch;
    TraceCapture capture;
    // Declared after the objects its handlers use, so it is destroyed before them.
    PageHttp http;
    // Filled in once listening succeeds. The guard reads it on each request, which is why its
    // handler can be registered earlier.
    int port = 0;

    explicit Impl(BoardSession& served) : session(served), watch(served, hub), capture(served) {}

    void guard() {
        http.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
            std::string host = request.get_header_value("Host");
            std::string origin = request.get_header_value("Origin");
            // The pointer keeps a missing Origin apart from an empty one, which get_header_value
            // alone would return alike.
            if (!is_own_request(host, request.has_header("Origin") ? &origin : nullptr, port)) {
                response.status = 403;
                response.set_content("refused: this board page answers only to " + own_origin(port) + "/\n", "text/plain");
            } else if (const BodyRefusal refusal = refuse_body(request.method, request.headers, kMaxBody);
                       refusal.status != 0) {
                // Before a byte of the body is read (or inflated): it stays unread, so the
                // connection cannot carry another request.
                response.status = refusal.status;
                response.set_content(refusal.text, "text/plain");
            } else {
                // Lets routing go on to the handler for the path; the two branches above end the
                // request here.
                return httplib::Server::HandlerResponse::Unhandled;
            }
            PageHttp::close_after_answer();
            return httplib::Server::HandlerResponse::Handled;
        });
        http.set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
            // Never framed, never fetched from elsewhere, never cached.
            response.set_header("X-Frame-Options", "DENY");
            response.set_header("Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'");
            response.set_header("X-Content-Type-Options", "nosniff");
            response.set_header("Cache-Control", "no-store");
        });
        // cpp-httplib applies the same limit when it reads the body, after refuse_body() has
        // judged the declared length.
        http.set_payload_max_length(kMaxBody);
    }

    void files() {
        // The pattern takes "/" and names such as "/board.js" in lower-case letters; a path that
        // matches but has no file gets the 404 below.
        http.Get(R"(/|/[a-z]+\.(js|css|svg))", [](const httplib::Request& request, httplib::Response& response) {
            const PageFile* file = find_page_file(request.path);
            if (file == nullptr) {
                response.status = 404;
                return;
            }
            response.set_content(file->body.data(), file->body.size(), file->content_type);
        });
        http.Get("/api/layout", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(layout_json(), kJson);
        });
    }

    void events() {
        http.Get("/api/events", [this](const httplib::Request&, httplib::Response& response) {
            // The board is watched while a page is open; the releaser comes when the stream ends.
            watch.page_opened();
            // The provider is called again and again while the stream lasts. `seen` lives in the
            // lambda, hence `mutable`, so each open page keeps its own place, starting at 0.
            response.set_chunked_content_provider(
                "text/event-stream",
                [this, seen = std::uint64_t{0}](std::size_t, httplib::DataSink& sink) mutable {
                    std::vector<Event> events = hub.next(seen, kEventWait);
                    // Returning false ends the stream, which lets its thread finish and
                    // PageHttp::serve() return.
                    if (hub.closed()) return false;
                    // A line starting with a colon is a comment that the browser ignores. Sending
                    // one when nothing happened makes a write fail if the page has gone, so the
                    // stream ends and page_closed() runs.
                    std::string text = events.empty() ? ": quiet\n\n" : "";
                    // The blank line ends an event. The data goes out as one field, so it must
                    // hold no line break.
                    for (const Event& event : events) text += "event: " + event.type + "\ndata: " + event.data + "\n\n";
                    return sink.write(text.data(), text.size());
                },
                [this](bool) { watch.page_closed(); });
        });
    }

    void console() {
        http.Post("/api/console", [this](const httplib::Request& request, httplib::Response& response) {
            ConsoleReply answer = session.console(param(request, "line"));
            // Asks for a look right after the command, as it may have changed what the page shows.
            watch.look_now();
            // Indexed by the numeric value of the reply's kind, so this order must match the order
            // of its enumerators.
            const char* kinds[] = {"answer", "error", "stopped"};
            reply(response, 200,
                  {{"kind", kinds[static_cast<int>(answer.kind)]}, {"text", answer.text}, {"note", answer.note}});
        });
        http.Post("/api/restart", [this](const httplib::Request&, httplib::Response& response) {
            // Returns before the session is touched; a restart that is tried, even one that fails,
            // is followed by a look.
            if (!session.watchable()) return reply(response, 400, {{"error", "a real board restarts with its reset button"}});
            try {
                session.restart();
                reply(response, 200, {{"ok", true}});
            } catch (const ClientError& error) {
                reply(response, 500, {{"error", error.what()}});
            }
            watch.look_now();
        });
    }

    // An outside input: the request the probe gets, and what the pin shows afterwards.
    template <typename Make>
    void input(const char* path, Make make) {
        http.Post(path, [this, make](const httplib::Request& request, httplib::Response& response) {
            try {
                // `make` checks the fields and throws InputError on a bad one, so session.input()
                // is not reached and the page gets a 400 with the reason.
                auto [probe_request, pin, shown] = make(request);
                session.input(probe_request, pin, shown);
                reply(response, 200, {{"ok", true}});
            } catch (const InputError& error) {
                reply(response, 400, {{"error", error.what()}});
            }
            watch.look_now();
        });
    }

    // Each `make` returns a tuple of the probe request, the pin and the text to show for it, in
    // the order input() unpacks them.
    void inputs() {
        input("/api/drive", [](const httplib::Request& request) {
            std::string pin = param(request, "pin"), value = param(request, "value");
            // Pin "p21" with value "1" gives "drive p21 1" and shows "1"; "off" shows an empty
            // text, since nothing drives the pin any more.
            return std::make_tuple(drive_request(pin, value), pin, value == "off" ? "" : value);
        });
        input("/api/voltage", [](const httplib::Request& request) {
            std::string pin = param(request, "pin");
            // The shown value is cut from the finished request, so the page displays the rounded
            // number the probe gets, not what was typed.
            std::string probe_request = voltage_request(pin, param(request, "volts"));
            // "voltage p15 1.6500" shows as "1.6500 V"
            return std::make_tuple(probe_request, pin, probe_request.substr(probe_request.rfind(' ') + 1) + " V");
        });
        input("/api/uart", [](const httplib::Request& request) {
            // A UART text belongs to no pin, so the pin and the shown value stay empty.
            return std::make_tuple(uart_send_request(param(request, "uart"), param(request, "text")), std::string(),
                                   std::string());
        });
    }

    // The logic-analyser pane: a capture through the probe's trace requests.
    void traces() {
        http.Post("/api/trace/start", [this](const httplib::Request& request, httplib::Response& response) {
            try {
                capture.start(param(request, "pins"));
                reply(response, 200, {{"ok", true}});
            } catch (const InputError& error) {
                reply(response, 400, {{"error", error.what()}});
            }
        });
        http.Post("/api/trace/stop", [this](const httplib::Request&, httplib::Response& response) {
            try {
                // Success sends the raw VCD text and a failure sends JSON, so the page has to tell
                // them apart by status or content type.
                response.set_content(capture.stop(), "text/plain");
            } catch (const InputError& error) {
                reply(response, 400, {{"error", error.what()}});
            }
        });
        http.Get("/api/trace.vcd", [this](const httplib::Request&, httplib::Response& response) {
            const std::string vcd = capture.last();
            // An empty text means no capture has been stored, since last() starts out empty.
            if (vcd.empty()) return reply(response, 404, {{"error", "no capture yet"}});
            response.set_header("Content-Disposition", "attachment; filename=\"kestrevane-capture.vcd\"");
            response.set_content(vcd, "text/plain");
        });
    }
};

// Handlers are registered before the socket listens, and requests are answered only in serve(), so
// none can arrive ahead of its handler or of the port number the guard compares with.
ViewServer::ViewServer(BoardSession& session, int port) : impl_(std::make_unique<Impl>(session)) {
    impl_->guard();
    impl_->files();
    impl_->events();
    impl_->console();
    impl_->inputs();
    impl_->traces();
    // With port 0 the system picks a free one, and port() reports the real number as soon as the
    // constructor returns.
    impl_->port = impl_->http.listen_on_loopback(port);
    if (impl_->port <= 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1:" + (port == 0 ? std::string("any port") : std::to_string(port) + " (is it in use?)"));
    }
}

// Defaulted here, where Impl is complete, as the unique_ptr needs to delete it.
ViewServer::~ViewServer() = default;

int ViewServer::port() const { return impl_->port; }

void ViewServer::serve() { impl_->http.serve(); }

void ViewServer::stop() {
    // Closed first, so event streams waiting on the hub can end; serve() returns only after the
    // last of them has.
    impl_->hub.close();
    impl_->http.stop();
}

}  // namespace kestrevane::view
