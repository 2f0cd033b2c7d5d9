// The bridge option values of the whole carried schema, checked against the schema's known
// counts; run by two test binaries, one with libprotobuf's generated bridge classes linked in and
// one without, which must read the same values.
#pragma once

namespace wendle::editor::codec::testing {

void expect_carried_option_values();

}  // namespace wendle::editor::codec::testing
