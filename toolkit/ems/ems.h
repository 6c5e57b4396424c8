// The toolkit's layer over the LIM EMS driver (int 67h). Every call records
// the driver's status byte in EMSStatus, with a text in EMSMessage for the
// standard failure codes 80h to 8Fh.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/ems/state.h"

namespace toolkit {

inline constexpr uint16_t kEMSPageBytes = 16384;
inline constexpr int kEMSPhysicalPages = 4;

inline uint8_t& EMSStatus = emsState.EMSStatus;
inline char (&EMSMessage)[kEMSMessageSize] = emsState.EMSMessage;
inline bool& EMSReady = emsState.EMSReady;
inline uint16_t& EMSTotalPages = emsState.EMSTotalPages;
inline uint16_t& EMSFreePages = emsState.EMSFreePages;
inline uint16_t& EMSFrame = emsState.EMSFrame;
inline uint8_t& EMSVersion = emsState.EMSVersion;
inline uint16_t& EMSHandleCount = emsState.EMSHandleCount;

void GetEMSStatus();                                                   // 40h
void GetPageFrame(uint16_t* frame);                                    // 41h
void GetPageCounts(uint16_t* total, uint16_t* freePages);              // 42h
void AllocEMSPages(uint16_t pages, uint16_t* handle);                  // 43h
void MapEMSPage(uint8_t physical, uint16_t logical, uint16_t handle);  // 44h
void FreeEMSPages(uint16_t handle);                                    // 45h
void GetEMSVersion(uint8_t* version);                                  // 46h
void SaveEMSMap(uint16_t handle);                                      // 47h
void RestoreEMSMap(uint16_t handle);                                   // 48h
void GetEMSHandleCount(uint16_t* count);                               // 4Bh
void GetEMSHandlePages(uint16_t handle, uint16_t* pages);              // 4Ch

// Whether a driver's device name stands at the interrupt vector's segment.
bool DetectEMS();
// Detects, asks the driver's status and reads the start-up values.
void InitEMS();
bool EMSFailed();

// The text for a status byte, nullptr outside 80h to 8Fh.
const char* EMSStatusText(uint8_t status);

}  // namespace toolkit
