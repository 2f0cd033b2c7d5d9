// Where the build put the programs and files that the tests and benchmarks start or read.
//
// The paths are compiled into one small generated file of their own (see tests/support's
// CMakeLists.txt), so that no other file's compilation depends on where the build folder lies: a
// second clone of the project then builds almost everything from the compiler cache.
#pragma once

namespace wendle::build_paths {

const char* kelvor_service();   // the stand-in engine
const char* wendle_program();   // the desktop program
const char* maker_standin();    // the stand-in maker API server
const char* spawning_parent();  // the platform tests' parent-death helper
const char* codec_probe_set();  // the codec tests' descriptor set
const char* web_dist();         // the front end's build output

// What the install test installs with, and from: CMake and the build folder; and its probe of
// the default PDF application.
const char* cmake_program();
const char* build_folder();
const char* default_pdf_status_probe();

// The desktop program built with the front end's two build switches on, and its front end.
const char* all_screens_program();
const char* web_dist_all_screens();

// The small real documents the engine's tests read, each named with its source in the folder.
const char* standin_fixtures();

// The script that reads a Word file with python-docx (word_check.py).
const char* word_check_script();

// The script that tells whether a PDF's text lines lie on one another (office_check.py).
const char* office_check_script();

}  // namespace wendle::build_paths
