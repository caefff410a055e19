// The sample batch that the host hands to SaveRTDB, and its sample records.
//
// The record keeps the host's 48-byte layout byte for byte. The batch keeps
// its fields in their order; its pointer-sized slots take the platform's
// pointer width (48 bytes on a 32-bit build, wider on 64-bit).
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/datetime.h"

#pragma pack(push, 4)

struct HuxSample {
    int32_t sensorId;  // host sensor definition id
    uint8_t reserved4[8];
    int32_t flagWord;  // 1 sets FLAG in database type 1
    uint8_t reserved16[4];
    CDateTime time;  // time of the sample
    uint8_t reserved32[4];
    float value;        // rain reading, level or ST_V_R quantity
    int32_t stateWord;  // thousands digit (mod 10000) > 2 marks abnormal data
    uint8_t reserved44[4];
};

// The host's pointer array object: its element pointer and element count.
struct HuxSampleArray {
    void* classInfo;   // slot of the host's array object, not used
    HuxSample** data;  // first of the sample record pointers
    int32_t count;
    int32_t capacity;
    int32_t growBy;
};

struct HuxSampleBatch {
    HuxSampleArray samples;
    int32_t rtuId;
    int32_t kind;      // 3 marks test data
    CDateTime time;    // copied, never read
    int32_t reserved;  // neither copied nor read
    const char* text;  // host string, neither copied nor read
};

#pragma pack(pop)

inline constexpr int32_t kTestDataBatchKind = 3;

static_assert(sizeof(HuxSample) == 48);
static_assert(offsetof(HuxSample, sensorId) == 0);
static_assert(offsetof(HuxSample, flagWord) == 12);
static_assert(offsetof(HuxSample, time) == 20);
static_assert(offsetof(HuxSample, value) == 36);
static_assert(offsetof(HuxSample, stateWord) == 40);

constexpr size_t kPointerWidth = sizeof(void*);
static_assert(offsetof(HuxSampleArray, data) == kPointerWidth);
static_assert(offsetof(HuxSampleArray, count) == 2 * kPointerWidth);
static_assert(sizeof(HuxSampleArray) == 2 * kPointerWidth + 12);
static_assert(offsetof(HuxSampleBatch, samples) == 0);
static_assert(offsetof(HuxSampleBatch, rtuId) == sizeof(HuxSampleArray));
static_assert(offsetof(HuxSampleBatch, kind) == sizeof(HuxSampleArray) + 4);
static_assert(offsetof(HuxSampleBatch, time) == sizeof(HuxSampleArray) + 8);
static_assert(offsetof(HuxSampleBatch, reserved) == sizeof(HuxSampleArray) + 20);
static_assert(offsetof(HuxSampleBatch, text) == sizeof(HuxSampleArray) + 24);
static_assert(sizeof(HuxSampleBatch) == sizeof(HuxSampleArray) + 24 + kPointerWidth);
static_assert(kPointerWidth != 4 || sizeof(HuxSampleBatch) == 48, "the 32-bit batch is the host's 48 bytes");
