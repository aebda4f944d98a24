// Binary shapes of the FFGL 2.x host interface, declared from the published ABI facts.
// Every layout here is checked at compile time; hosts hand us pointers to these.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

// Every argument and answer of plugMain travels in this union; on the 64-bit targets the assert
// below admits, writing UIntValue sets only four of its eight bytes.
union FFMixed {
    uint32_t UIntValue;
    void* PointerValue;
};
// Fails the build on any target whose pointers are not 8 bytes, so 32-bit builds are refused.
static_assert(sizeof(FFMixed) == 8 && alignof(FFMixed) == 8, "FFMixed must be 8 bytes, 8-aligned");

constexpr uint32_t kFFSuccess = 0;
// All bits set, so a failure never equals kFFSuccess or a small count or index.
constexpr uint32_t kFFFail = 0xFFFFFFFFu;
constexpr uint32_t kFFTrue = 1;
constexpr uint32_t kFFFalse = 0;

constexpr uint32_t kPluginTypeEffect = 0;
constexpr uint32_t kPluginTypeSource = 1;
constexpr uint32_t kPluginTypeMixer = 2;

// Capability numbers (input of code 10 and 49).
constexpr uint32_t kCapSetTime = 5;
constexpr uint32_t kCapMinInputFrames = 10;
constexpr uint32_t kCapMaxInputFrames = 11;
constexpr uint32_t kCapTopLeftTextureOrientation = 16;

// Parameter types (answer of code 15).
constexpr uint32_t kParamTypeBoolean = 0;
constexpr uint32_t kParamTypeEvent = 1;
constexpr uint32_t kParamTypeStandard = 10;
constexpr uint32_t kParamTypeOption = 11;
constexpr uint32_t kParamTypeBuffer = 12;
constexpr uint32_t kParamTypeInteger = 13;
constexpr uint32_t kParamTypeFile = 14;
constexpr uint32_t kParamTypeText = 100;

constexpr uint32_t kParamUsageStandard = 0;
constexpr uint32_t kParamUsageFFT = 1;

// Bit flags combined with OR: a parameter whose value and visibility both changed reports 0x4 |
// 0x1 = 0x5.
constexpr uint64_t kParamEventVisibility = 0x1;
constexpr uint64_t kParamEventDisplayName = 0x2;
constexpr uint64_t kParamEventValue = 0x4;
constexpr uint64_t kParamEventElements = 0x8;

constexpr uint32_t kInputNotInUse = 0;
constexpr uint32_t kInputInUse = 1;

// Function codes of plugMain.
enum FunctionCode : uint32_t {
    kFnGetInfo = 0,
    kFnInitialise = 1,  // retired 1.x code
    kFnDeinitialise = 2,
    kFnProcessFrame = 3,  // retired 1.x code
    kFnGetNumParameters = 4,
    kFnGetParameterName = 5,
    kFnGetParameterDefault = 6,
    kFnGetParameterDisplay = 7,
    kFnSetParameter = 8,
    kFnGetParameter = 9,
    kFnGetPluginCaps = 10,
    kFnInstantiate1 = 11,    // retired 1.x code
    kFnDeinstantiate1 = 12,  // retired 1.x code
    kFnGetExtendedInfo = 13,
    kFnProcessFrameCopy = 14,  // retired 1.x code
    kFnGetParameterType = 15,
    kFnGetInputStatus = 16,
    kFnProcessOpenGL = 17,
    kFnInstantiateGL = 18,
    kFnDeinstantiateGL = 19,
    kFnSetTime = 20,
    kFnConnect = 21,
    kFnDisconnect = 22,
    kFnResize = 23,
    kFnGetNumElements = 31,
    kFnGetParameterUsage = 32,
    kFnGetPluginShortName = 33,
    kFnInitialiseV2 = 34,
    kFnGetElementName = 35,
    kFnGetElementDefault = 36,
    kFnSetElementValue = 37,
    kFnSetBeatInfo = 38,
    kFnSetHostInfo = 39,
    kFnSetSampleRate = 40,
    kFnGetRange = 41,
    kFnGetThumbnail = 42,
    kFnGetNumFileExtensions = 43,
    kFnGetFileExtension = 44,
    kFnGetParamVisibility = 45,
    kFnGetParamEvents = 46,
    kFnGetNumElementSeparators = 47,
    kFnGetElementSeparator = 48,
    kFnEnablePluginCap = 49,
    kFnGetParameterGroup = 50,
    kFnGetParameterDisplayName = 51,
};

struct PluginInfoStruct {
    uint32_t APIMajorVersion;
    uint32_t APIMinorVersion;
    // These are fixed arrays, not strings: a four-character id or a sixteen-character name fills
    // the field with no room for a terminating NUL.
    char PluginUniqueID[4];
    char PluginName[16];
    uint32_t PluginType;
};

struct PluginExtendedInfoStruct {
    uint32_t PluginMajorVersion;
    uint32_t PluginMinorVersion;
    // The pointers make this record 8-aligned: two uint32_t fill bytes 0 to 7, the pointers sit at
    // 8 and 16, a uint32_t at 24, and four padding bytes come before the block pointer at 32.
    char* Description;
    char* About;
    uint32_t FreeFrameExtendedDataSize;
    void* FreeFrameExtendedDataBlock;
};

struct ViewportStruct {
    uint32_t x, y, width, height;
};

struct TextureStruct {
    uint32_t Width;
    uint32_t Height;
    // This is the allocated texture size, which can exceed Width and Height; the image then fills
    // Width/HardwareWidth of it, for example 1280/2048 = 0.625.
    uint32_t HardwareWidth;
    uint32_t HardwareHeight;
    uint32_t Handle;
};

struct ProcessOpenGLStruct {
    // Four padding bytes follow, so the pointer sits at 8; HostFBO at 16 is followed by four more
    // bytes, giving 24.
    uint32_t numInputTextures;
    TextureStruct** inputTextures;
    uint32_t HostFBO;
};

struct SetParameterStruct {
    uint32_t ParameterNumber;
    // At offset 8, not 4: the union's 8-byte alignment inserts four padding bytes after the
    // number.
    FFMixed NewParameterValue;
};

struct ElementStruct {
    uint32_t ParameterNumber;
    uint32_t ElementNumber;
};

struct SetElementValueStruct {
    uint32_t ParameterNumber;
    uint32_t ElementNumber;
    // Two uint32_t fill bytes 0 to 7, so the value lands at 8 without padding, making 16 bytes
    // like SetParameterStruct.
    FFMixed NewParameterValue;
};

struct BeatStruct {
    float bpm;
    float barPhase;
};

struct HostInfoStruct {
    const char* name;
    const char* version;
};

// With no pointer member, the record stays 4-aligned and 12 bytes, with max at 8.
struct RangeStruct {
    uint32_t parameterNumber;
    float min;
    float max;
};

struct ThumbnailStruct {
    uint32_t width;
    uint32_t height;
    void* rgbaPixelBuffer;
};

struct ParamEventStruct {
    uint32_t paramNumber;
    // At offset 8: four padding bytes after paramNumber align the 64-bit flags.
    uint64_t eventFlags;
};

struct EventsStruct {
    uint32_t numEvents;
    ParamEventStruct* events;
};

struct StringStruct {
    uint32_t index;
    char* buffer;
    // At 16 after the pointer; four tail padding bytes then round the struct to 24.
    uint32_t maxToWrite;
};

// The information record as the host sees it: the 2.x record followed by the extended record.
struct PluginRecord {
    PluginInfoStruct info;
    PluginExtendedInfoStruct extended;
};

// A compiler or packing setting that moves any field stops the build here, rather than producing a
// record the host misreads.
static_assert(sizeof(PluginInfoStruct) == 32, "information record");
static_assert(offsetof(PluginInfoStruct, APIMinorVersion) == 4, "information record");
static_assert(offsetof(PluginInfoStruct, PluginUniqueID) == 8, "information record");
static_assert(offsetof(PluginInfoStruct, PluginName) == 12, "information record");
static_assert(offsetof(PluginInfoStruct, PluginType) == 28, "information record");
static_assert(sizeof(PluginExtendedInfoStruct) == 40, "extended record");
static_assert(offsetof(PluginExtendedInfoStruct, PluginMinorVersion) == 4, "extended record");
static_assert(offsetof(PluginExtendedInfoStruct, Description) == 8, "extended record");
static_assert(offsetof(PluginExtendedInfoStruct, About) == 16, "extended record");
static_assert(offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataSize) == 24, "extended record");
static_assert(offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataBlock) == 32, "extended record");
static_assert(offsetof(PluginRecord, extended) == 32, "extended record follows the record");
static_assert(offsetof(PluginRecord, extended.FreeFrameExtendedDataBlock) == 64, "record layout");
static_assert(sizeof(ViewportStruct) == 16, "viewport");
static_assert(sizeof(TextureStruct) == 20 && offsetof(TextureStruct, Handle) == 16, "texture");
static_assert(sizeof(ProcessOpenGLStruct) == 24, "frame record");
static_assert(offsetof(ProcessOpenGLStruct, inputTextures) == 8, "frame record");
static_assert(offsetof(ProcessOpenGLStruct, HostFBO) == 16, "frame record");
static_assert(sizeof(SetParameterStruct) == 16 && offsetof(SetParameterStruct, NewParameterValue) == 8, "set");
static_assert(sizeof(ElementStruct) == 8 && offsetof(ElementStruct, ElementNumber) == 4, "element");
static_assert(sizeof(SetElementValueStruct) == 16 && offsetof(SetElementValueStruct, NewParameterValue) == 8, "set element");
static_assert(sizeof(BeatStruct) == 8, "beat");
static_assert(sizeof(HostInfoStruct) == 16 && offsetof(HostInfoStruct, version) == 8, "host info");
static_assert(sizeof(RangeStruct) == 12 && offsetof(RangeStruct, max) == 8, "range");
static_assert(sizeof(ThumbnailStruct) == 16 && offsetof(ThumbnailStruct, rgbaPixelBuffer) == 8, "thumbnail");
static_assert(sizeof(ParamEventStruct) == 16 && offsetof(ParamEventStruct, eventFlags) == 8, "event");
static_assert(sizeof(EventsStruct) == 16 && offsetof(EventsStruct, events) == 8, "events");
static_assert(sizeof(StringStruct) == 24 && offsetof(StringStruct, maxToWrite) == 16, "string");

// Mixed-value helpers: a 32-bit answer always zeroes the whole 8 bytes.
inline FFMixed mixedUInt(uint32_t v) {
    // Zeroing the pointer first clears all eight bytes; writing UIntValue then replaces only the
    // four it overlays, so the other four are zero rather than stack leftovers.
    FFMixed m;
    m.PointerValue = nullptr;
    m.UIntValue = v;
    return m;
}
inline FFMixed mixedPointer(const void* p) {
    FFMixed m;
    // The const is dropped only to fit the union's void* member; nothing here writes through it.
    m.PointerValue = const_cast<void*>(p);
    return m;
}

}  // namespace kit
