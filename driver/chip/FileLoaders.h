// Program file loaders: the download export picks one by the file's extension from a registry and
// the loader fills the chip model's images through the chip's StoreBlock.
//
// THexFileLoader reads ".HEX"; TCoffFileLoader reads the compiler's ".COF" debug file and ".O" and
// ".OUT" objects through TCoff2, the shared COFF reader with a dump that disassembles code sections.
#pragma once

#include "Coff.h"
#include "ZulCommands.h"

#include <memory>
#include <string>
#include <vector>

namespace zul::drv {

class TVirtualChip;

class IFileLoader {
public:
    virtual ~IFileLoader() = default;
    // Fills the chip's images; message: empty on success, else the reason.
    virtual void Load(TVirtualChip& chip, std::string& message) = 0;
    virtual std::vector<std::string> GetExtensions() const = 0;
    virtual std::shared_ptr<IFileLoader> NewInstance() const = 0;
    void SetFileName(const std::string& name) { fileName_ = name; }
    const std::string& GetFileName() const { return fileName_; }

private:
    std::string fileName_;
};

class THexFileLoader : public IFileLoader {
public:
    void Load(TVirtualChip& chip, std::string& message) override;
    std::vector<std::string> GetExtensions() const override { return {".HEX"}; }
    std::shared_ptr<IFileLoader> NewInstance() const override;
};

class TCoffFileLoader : public IFileLoader {
public:
    explicit TCoffFileLoader(DeviceDatabase* devices = nullptr) : devices_(devices) {}
    void Load(TVirtualChip& chip, std::string& message) override;
    std::vector<std::string> GetExtensions() const override { return {".COF", ".O", ".OUT"}; }
    std::shared_ptr<IFileLoader> NewInstance() const override;
    // The part named in the file, or empty when the file does not load.
    static bool ProcessorName(const std::string& fileName, DeviceDatabase* devices, std::string& name);

private:
    DeviceDatabase* devices_;
};

// The registry: a COFF loader and a HEX loader, in that order.
class TGetFileLoader {
public:
    TGetFileLoader();
    void Register(std::shared_ptr<IFileLoader> loader) { loaders_.push_back(std::move(loader)); }
    // The first loader listing the file's extension (either case), with the file name set; none else.
    std::shared_ptr<IFileLoader> FindLoader(const std::string& fileName);

private:
    std::vector<std::shared_ptr<IFileLoader>> loaders_;
};
TGetFileLoader& GetFileLoader();

// The COFF reader with a dump of code sections as instructions (the debugger's disassembler, CALL and
// GOTO targets within 64K): processor kind 1 (14-bit) one word a line, 3 (PIC18) a two-word instruction
// with the word that follows it in the same section, a one-word instruction padded to the same width.
class TCoff2 : public coff::TCoff {
public:
    using coff::TCoff::TCoff;
    // 1 for 14-bit parts, 3 for PIC18, 0 otherwise (the family of the file's part).
    int ProcessorKind() const;
    void DumpCode(std::ostream& out, uint32_t address, uint32_t size, const std::vector<uint8_t>& data) const override;
};

}  // namespace zul::drv
