// The controlling terminal as a keyboard, for runs without a window: raw mode
// while the program reads keys, bytes and escape sequences turned into the
// key strokes a PC keyboard gives.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "dospc/bios/bios.h"
#include "dospc_machine_face.h"  // machine face: not for programs or the toolkit

namespace dospc {

// Whether standard input is a terminal.
bool TerminalIsInput();
// Enters raw mode (no echo, no line editing, no signal keys: Ctrl+C arrives as
// a key like on a PC). The terminal is put back at exit, on SIGINT and
// SIGTERM, and by TerminalRestore.
void TerminalEnterRaw();
void TerminalRestore();

// Reads what has been typed without waiting, translated.
void TerminalReadKeys(std::vector<KeyStroke>* keys);
// Waits up to `us` for a byte to arrive (a nap while the program idles).
void TerminalWaitForInput(uint64_t us);

// Bytes a terminal sends for keys, as key strokes. An Esc with nothing after
// it in `bytes` is the Esc key; Esc before a character is Alt with it.
void TranslateTerminalBytes(std::string_view bytes, std::vector<KeyStroke>* keys);

}  // namespace dospc
