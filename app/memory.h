#pragma once
// How much memory this process can still get, from every limit that applies:
// the machine's, the process's address space and its control group's.
#include <cstdint>
#include <string>

inline constexpr std::uint64_t kNoMemoryLimit = UINT64_MAX;

// The least of MemAvailable (else the free physical pages), the address-space
// limit minus the current VmSize, and the control group's limit minus its usage.
std::uint64_t SystemAvailableMemory();

// What the control group given by a /proc/self/cgroup text leaves, with its
// file systems found through a /proc/self/mountinfo text: at each level from
// the process's group up to the mount's root, v2's memory.max ("max": none)
// minus memory.current and v1's memory.limit_in_bytes minus
// memory.usage_in_bytes; kNoMemoryLimit when no level sets a limit.
std::uint64_t CgroupMemoryLeft(const std::string& cgroupText, const std::string& mountInfoText);
