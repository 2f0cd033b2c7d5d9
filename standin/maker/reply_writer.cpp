/*
 * Turns a ScriptedReply into an httplib response. write_reply does the waiting that comes before
 * the head, then hands the body over as a partial provider, a chunked provider or plain content.
 * The providers run after write_reply has returned, so each owns a shared copy of the body, while
 * the latch is held by reference and must outlive the connection.
 */
#include "reply_writer.hpp"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

#include "base/ascii_case.hpp"

namespace wendle::standin::maker {
namespace {

bool is_content_type(std::string_view name) {
  return base::equals_ignoring_ascii_case(name, "content-type");
}

std::string content_type_of(const ScriptedReply& reply) {
  for (const auto& [name, value] : reply.headers) {
    if (is_content_type(name)) return value;
  }
  return "application/json";
}

// The head announces the whole body; the provider sends `sent` bytes of it, then either waits for
// the stand-in to stop or gives up, which closes the connection.
void provide_partial_body(const ScriptedReply& reply, std::size_t sent, bool stall,
                          httplib::Response& response, const base::Latch<>& stop) {
  auto body = std::make_shared<std::string>(reply.body);
  // A script may ask for more than there is: 500 bytes of a 20-byte body become 20.
  sent = std::min(sent, body->size());
  response.set_content_provider(
      body->size(), content_type_of(reply),
      [body, sent, stall, &stop](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        if (offset < sent && !sink.write(body->data() + offset, sent - offset)) return false;
        if (stall) (void)stop.wait();
        // Returning false makes httplib give up the connection, so the client is left short of the
        // announced length.
        return false;
      });
}

// The whole body in pieces of at most 4 KiB, without announcing its length.
void provide_chunked_body(const ScriptedReply& reply, httplib::Response& response) {
  auto body = std::make_shared<std::string>(reply.body);
  response.set_chunked_content_provider(
      content_type_of(reply), [body](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= body->size()) {
          sink.done();
          return true;
        }
        // A body of 10000 bytes goes out as 4096, 4096 and 1808; an empty one ends on the first
        // call.
        const std::size_t piece = std::min<std::size_t>(4096, body->size() - offset);
        return sink.write(body->data() + offset, piece);
      });
}

}  // namespace

void write_reply(const ScriptedReply& reply, httplib::Response& response,
                 const base::Latch<>& stop) {
  // A stop during the delay leaves the response untouched.
  if (reply.delay.count() > 0 && stop.wait_for(reply.delay).has_value()) return;
  if (reply.stall == Stall::head) (void)stop.wait();
  response.status = reply.status;
  for (const auto& [name, value] : reply.headers) {
    // The content type travels with the body below; set here too, it could be sent twice.
    if (!is_content_type(name)) response.set_header(name, value);
  }
  // The order settles scripts that ask for several: a body stall wins over a cut, a cut over
  // chunking.
  if (reply.stall == Stall::body) {
    provide_partial_body(reply, reply.bytes_before_stall, true, response, stop);
  } else if (reply.cut_after_bytes) {
    provide_partial_body(reply, *reply.cut_after_bytes, false, response, stop);
  } else if (reply.chunked) {
    provide_chunked_body(reply, response);
  } else {
    response.set_content(reply.body, content_type_of(reply));
  }
}

}  // namespace wendle::standin::maker
