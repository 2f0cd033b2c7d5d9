// The building blocks of the declarative command table. One row names a command, where it runs,
// its answer form, its body, the managed states it borrows and its payload arguments (key and
// codec) in parameter order; `command<...>()` turns the row into a CommandEntry whose `run` takes
// the arguments in that order, calls the body and answers the call once.
//
// A body is called as body(app, states..., arguments...) and returns JsonResult, or BytesResult for
// a byte command. A body that throws answers "command_failed".
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "app/app_errors.hpp"
#include "app/application.hpp"
#include "app/dispatch/invocation.hpp"
#include "base/command_args.hpp"
#include "base/fixed_string.hpp"

namespace wendle::app {

using base::FixedString;

enum class Runs {
  main_thread,  // inside the dispatcher call, on the calling (main) thread
  task,         // as a job of its own on the worker pool, in its default lane
  page_read,    // the same in the lane of the page reads (command_lanes.hpp), within its deadline
  byte_read,    // the same in the lane of the byte reads
};

enum class Answers { json, bytes };

// A payload argument: the member `Key` of the payload, read with Codec.
template <FixedString Key, class Codec>
struct Arg {
  static constexpr std::string_view key = Key.view();
  using codec = Codec;
  using value_type = typename Codec::value_type;
};

// The managed states a command borrows, in parameter order.
template <class... S>
struct States {};

struct CommandEntry {
  std::string_view name;
  Runs runs;
  Answers answers;
  std::span<const std::string_view> argument_keys;  // payload arguments in order
  // Takes the arguments, runs the body and answers, on the calling thread.
  void (*run)(Application& app, Invocation& call);
  // Takes the arguments as `run` does and drops them, without running the body: the failure
  // `run` would answer, or success. Lets the argument taking be checked on its own.
  base::Result<> (*take_arguments)(const base::InvokePayload& payload);
  // A page read's deadline, that of its sidecar call (see within_deadline); zero for the others.
  std::chrono::seconds read_deadline{0};
};

namespace detail {

template <class... ArgTs>
inline constexpr std::array<std::string_view, sizeof...(ArgTs)> kArgumentKeys{ArgTs::key...};

template <FixedString Name, Answers A, auto Body, class StateList, class... ArgTs>
struct CommandRunner;

template <FixedString Name, Answers A, auto Body, class... S, class... ArgTs>
struct CommandRunner<Name, A, Body, States<S...>, ArgTs...> {
  using Result = std::conditional_t<A == Answers::bytes, BytesResult, JsonResult>;
  using Values = std::tuple<std::optional<typename ArgTs::value_type>...>;

  static base::Result<> take_arguments(const base::InvokePayload& payload) {
    Values values;
    std::optional<base::Error> failure;
    take_all(payload, values, failure, std::index_sequence_for<ArgTs...>());
    if (failure) return base::fail(std::move(*failure));
    return {};
  }

  // A body that throws is answered kCommandFailed here, on its own thread, so that no exception
  // leaves for the worker pool or the shell's C callbacks.
  static void run([[maybe_unused]] Application& app, Invocation& call) {
    try {
      take_and_run(app, call);
    } catch (...) {
      if (!call.responder.answered()) call.responder.answer(base::fail(kCommandFailed));
    }
  }

 private:
  static void take_and_run([[maybe_unused]] Application& app, Invocation& call) {
    Values values;
    std::optional<base::Error> failure;
    take_all(call.payload, values, failure, std::index_sequence_for<ArgTs...>());
    if (failure) return call.responder.answer(base::fail(std::move(*failure)));
    static_assert(std::is_invocable_r_v<Result, decltype(Body), Application&, S&...,
                                        typename ArgTs::value_type...>,
                  "the body's parameters and result must match the row");
    Result result = std::apply(
        [&](auto&... value) -> Result {
          return Body(app, app.states().template get<S>()..., std::move(*value)...);
        },
        values);
    if (!result) return call.responder.answer(base::fail(std::move(result.error())));
    call.responder.answer(CommandSuccess(std::move(*result)));
  }

  // In table order; the first argument that fails ends the taking.
  template <std::size_t... I>
  static void take_all(const base::InvokePayload& payload, Values& values,
                       std::optional<base::Error>& failure, std::index_sequence<I...>) {
    (void)(take_one<I, ArgTs>(payload, values, failure) && ...);
  }

  template <std::size_t I, class ArgT>
  static bool take_one(const base::InvokePayload& payload, Values& values,
                       std::optional<base::Error>& failure) {
    auto taken = base::take_argument<typename ArgT::codec>(payload, Name.view(), ArgT::key);
    if (!taken) {
      failure = std::move(taken.error());
      return false;
    }
    std::get<I>(values).emplace(std::move(*taken));
    return true;
  }
};

}  // namespace detail

template <FixedString Name, Runs R, Answers A, auto Body, class StateList, class... ArgTs>
constexpr CommandEntry command() {
  using Runner = detail::CommandRunner<Name, A, Body, StateList, ArgTs...>;
  return CommandEntry{
      Name.view(), R, A, detail::kArgumentKeys<ArgTs...>, &Runner::run, &Runner::take_arguments};
}

// A read row: `entry`, made with Runs::page_read or byte_read, whose sidecar call has `deadline`.
// The dispatcher counts that deadline from when the read is asked, not from when it finds a place.
constexpr CommandEntry within_deadline(std::chrono::seconds deadline, CommandEntry entry) {
  entry.read_deadline = deadline;
  return entry;
}

// The argument types of the table.
namespace codec {
using Text = base::StringCodec;
using OptionalText = base::OptionalCodec<base::StringCodec>;
using Boolean = base::BoolCodec;
using Unsigned = base::SizeCodec;   // pages, offsets, byte positions
using Unsigned64 = base::U64Codec;  // delivery counters
using Signed = base::I64Codec;
using OptionalU32 = base::OptionalCodec<base::U32Codec>;
using Texts = base::ListCodec<base::StringCodec>;
using OptionalTexts = base::OptionalCodec<base::ListCodec<base::StringCodec>>;
using Unsigneds = base::ListCodec<base::SizeCodec>;
}  // namespace codec

}  // namespace wendle::app
