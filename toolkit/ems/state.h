// The expanded-memory layer's state in one record, load-time values as
// defaults; every power-on puts them back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace toolkit {

inline constexpr std::size_t kEMSMessageSize = 80;

struct EMSState {
    uint8_t EMSStatus = 0;
    char EMSMessage[kEMSMessageSize] = {};
    bool EMSReady = false;
    uint16_t EMSTotalPages = 0;
    uint16_t EMSFreePages = 0;
    uint16_t EMSFrame = 0;  // segment of the page frame
    uint8_t EMSVersion = 0;
    uint16_t EMSHandleCount = 0;  // handles open in the machine at start-up
};

extern EMSState emsState;

}  // namespace toolkit
