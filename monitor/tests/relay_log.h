// The calls into KERNEL32 that a Wine program made, as Wine's relay trace
// (WINEDEBUG=+relay) shows them on standard error:
//
//   0108:Call KERNEL32.SetupComm(0000003c,00001000,00001000) ret=140001c98
//   0108:Ret  KERNEL32.SetupComm() retval=00000001 ret=140001c98
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RelayCall {
    std::string name;                     // e.g. "SetupComm"
    std::vector<std::string> args;        // as traced: hex, a pointer may be followed by its string
    std::optional<std::uint64_t> result;  // from the matching Ret line
};

std::vector<RelayCall> kernel32Calls(const std::string& relayLog);

// An argument's value: its leading hex number. Wine traces each argument as
// the whole 64-bit register, so a 32-bit argument may carry leftover high bits:
// `width32` keeps only the low 32.
std::uint64_t argumentValue(const std::string& arg, bool width32 = true);
