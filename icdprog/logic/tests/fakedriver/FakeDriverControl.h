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
    int downloadCancelled;  // the progress callback answered 0
    int downloadProgressCalls;
    int verificationOk, verificationCalls;
    char verification[16384];
    unsigned refusedModes;  // bit (erase * 2 + program) set: DBG_SET_ERASE_MODE refuses that pair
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
    // The windows' entries.
    int haltOk, haltCalls;
    int testTargetCalls;   // DBG_TEST_TARGET answers targetOk and targetName
    uint16_t rom[0x4000];  // DBG_READ_ROM / DBG_WRITE_ROM, one word per address
    int writeRomOk, writeRomCalls;
    int romStuck;  // DBG_WRITE_ROM leaves the word as it was
    int deviceIdOk, deviceIdCalls;
    char deviceId[128];  // the reply of DBG_GET_DEVICE_ID
    int checksumOk;
    uint16_t checksum;
    int forceOk, forceCalls;
    char forced[64];
    int voltageOk, voltageCalls;
    int productionFailAt, productionCalls;  // the first test number that fails (0: none)
    uint8_t productionKind;
    int writeRevisionOk;
    uint8_t writtenRevision;
    int llCalls;
    // The entries that take a file name: what reached the driver.
    int uploadCalls;
    char uploadFile[256];
    int verifyFileCalls;
    char verifyFile[256];
};

extern "C" FakeDriverControl* FAKE_DRIVER_CONTROL();
