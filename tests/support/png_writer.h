#pragma once
// Writes controller pictures (16-bit pixels, red in the low bits) as PNG
// files for a person to look at.
#include <cstdint>
#include <string>

// pixels: height rows of width pixels, stride pixels apart. False when the
// file cannot be written.
bool WritePng(const std::string& path, const uint16_t* pixels, int width, int height, int stride);
// The whole frame buffer.
bool WriteFrameBufferPng(const std::string& path);

// Where tests put their pictures: the folder named by EMU_TEST_OUTPUT, or
// "emulator-test-screens" in the system's temporary folder (made when
// missing).
std::string TestOutputPath(const std::string& fileName);

// When the running test has failed, writes the frame buffer as
// <suite>.<test>.png in the test output folder and returns the path (empty
// otherwise). Screen tests call it at their end (or from TearDown).
std::string WriteScreenIfFailed();
