// The knobs and records of the fake driver library that the icd tests load in place of zulicd and
// zultvku. The test reaches them through the library's FAKE_DRIVER_CONTROL entry.
#pragma once

#include "zul/debugger_api.h"

#include <cstdint>

struct FakeDriverControl {
    char name[64];
    int establishOk, establishCalls;
    char establishSettings[256];
    int disconnectOk, disconnectCalls;
    TDbgWarningProc warning;
    int warningCallbackOk;
    int deviceCount;
    char deviceDescription[64];
    unsigned portsAvailable;  // bit n-1 for COM n
    int logOk, startLogCalls, finishLogCalls;
    int targetOk;
    char targetName[64];
    int modifyOk, modifyCalls, modifyEeprom;
    int32_t modifyAddress;
    int32_t modifyCount;
    uint8_t modifyData[512];
    int downloadOk, downloadCalls;
    char downloadFile[256];
    int downloadCancelled;       // the progress callback answered 0
    int downloadProgressCalls;
    int verificationOk, verificationCalls;
    char verification[16384];
    unsigned refusedModes;       // bit (erase * 2 + program) set: DBG_SET_ERASE_MODE refuses that pair
    int eraseModeCalls;
    uint8_t lastErase, lastProgram;
    double vdd;
    int familiesOk;
    uint8_t families, rawFamilies;
    int revisionOk;
    uint8_t revision;
    int optionCount;
    char options[8][256];
    char directory[256];
    int firmwareOk, firmwareCalls;
    char firmwareImage[8192];
    int testCommOk, testCommPort;
    int runOk, runCalls;
    char error[128];
};

extern "C" FakeDriverControl* FAKE_DRIVER_CONTROL();
