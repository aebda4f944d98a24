// The two functions a host finds in the binary. No exception leaves them.
#include "kit/Dispatch.h"

#if defined(_WIN32)
#define ZI_EXPORT extern "C" __declspec(dllexport)
#define ZI_CALL __stdcall
#else
#define ZI_EXPORT extern "C" __attribute__((visibility("default")))
#define ZI_CALL
#endif

ZI_EXPORT kit::FFMixed ZI_CALL plugMain(uint32_t functionCode, kit::FFMixed input, void* instance) {
    return kit::dispatch(functionCode, input, instance);
}

ZI_EXPORT void ZI_CALL SetLogCallback(void (*callback)(char*)) { kit::setLogCallback(callback); }
