// TCoffGenerator: the ".cof" debug file of a compile, built in memory.
//
// In: the linked program after the listing: the code image, the ROM data records, the line map
// with its annotations (include files, functions, blocks, variables, tags, labels, list
// directives), the procedures' address ranges, the identifier table, the #define table, the type
// settings and the imported COFF objects. Out: the whole file as bytes (Build, then Bytes):
// ".udata" for data memory, one ".romdata"k per ROM data record, ".text" sections holding exactly
// the words of the program image (split at imported words and at empty ones), line numbers,
// symbols, the imported objects' sections and symbols, and the maker's extension with its
// list-line records, function records and identifier block.
//
// Program-memory addresses in the file are in the core's COFF unit: byte addresses on PIC18, word
// addresses on the 14-bit and 12-bit cores (the ".romdata" sections too).
#pragma once

#include "CoffFormat.h"
#include "FuncPrio.h"
#include "LineMap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zul::compiler {

class CoffImport;
class LinkedProgram;

class TCoffGenerator {
public:
    TCoffGenerator(const LinkedProgram& linked, const CoffImport& import, std::string baseName);

    void Build();
    // The file as written: headers, section headers, section data and line numbers, symbols,
    // string table, extension.
    std::string Bytes() const;

private:
    struct Section {
        coff::coff_scnhdr header;
        std::vector<uint8_t> data;
        std::vector<coff::coff_lineno> lines;
    };
    struct TypeCode {
        uint16_t type = 0;
        std::optional<coff::CoffSymbolEntry> aux;
        bool arrayAux = false;
        bool isBit = false;
    };

    // --- sections (CoffGenerator.cpp) ---
    void FillHeaders();
    void BuildSections();
    void AddSection(const std::string& name, uint32_t address, uint32_t size, std::vector<uint8_t> data,
                    uint32_t flags);
    void BuildFunctionIndex();
    void ResolveLineFunctions();
    void AddImportedModules();
    void MoveLastHeader();
    void AssignFilePositions();
    void BuildExtension();
    void BuildFunctionInfo();
    std::string IdentifierBlock() const;
    int16_t FindSectionNumber(uint32_t address, uint32_t flags) const;
    uint32_t CoffAddress(uint32_t wordAddress) const;

    // --- symbols (CoffGeneratorSymbols.cpp) ---
    std::vector<LINE_MAP_RECORD> ReadLineMap();
    void BuildSymbols();
    void AddGeneratedProcedures();
    uint32_t AddEntry(const coff::CoffSymbolEntry& entry);
    uint32_t AddSymbol(const std::string& name, uint32_t value, int16_t section, uint16_t type, uint8_t sclass,
                       uint8_t numaux);
    uint32_t AddString(const std::string& text);
    void SetName(coff::NameField& field, const std::string& name);
    uint32_t AddFile(const std::string& name, uint16_t line);
    void AddEndOfFile();
    void AddListDirective(uint16_t on, uint16_t line);
    void AddLabel(uint16_t id);
    int64_t AddFunction(uint16_t name, uint16_t line);
    void AddBlockBegin(uint16_t line, uint32_t wordAddress);
    void AddBlockEnd(uint16_t line, uint32_t wordAddress, bool outermost);
    uint32_t CopyFunctionGroup(uint32_t f, uint32_t start, uint32_t end);
    void AddVariable(uint16_t id, bool inFunction, bool anonymousAllowed);
    uint16_t AddTag(uint16_t type, bool walkOnly);
    uint32_t AddBitTag(uint8_t bit);
    void ResolveBitVariables();
    TypeCode EncodeType(uint16_t id, bool function);
    int64_t FindTag(uint16_t type) const;
    std::string UserName(uint16_t id) const;

    const LinkedProgram& linked_;
    const CoffImport& import_;
    std::string baseName_;
    uint32_t coffUnit_;  // 2: byte addresses, 1: word addresses
    coff::coff_filehdr fileHeader_;
    coff::coff_opthdr optionalHeader_;
    TFuncPrio functions_;
    std::vector<Section> sections_;
    size_t ownSections_ = 0;  // the program's own sections come first
    std::vector<coff::CoffSymbolEntry> symbols_;
    std::string strings_;
    // The extension.
    coff::coff_ext_header extension_;
    std::vector<coff::coff_lstlineno> listLines_;
    std::vector<coff::coff_fninfo> functionInfo_;
    uint32_t zulextSymbol_ = 0;
    // Symbol building.
    std::vector<std::pair<uint8_t, uint32_t>> requests_;     // (kind, entry index or identifier)
    std::vector<std::pair<uint16_t, uint32_t>> tags_;        // (type identifier, tag symbol index)
    std::vector<std::pair<uint8_t, uint32_t>> pendingBits_;  // (bit, aux index)
    unsigned fakeTags_ = 0;
    unsigned anonymousVariables_ = 0;
};

// Section `moved` (from 1) of `count` has become the last: the symbols' section numbers follow it
// (auxiliary entries are left alone).
void RenumberSectionMovedLast(std::vector<coff::CoffSymbolEntry>& symbols, int16_t moved, int16_t count);

}  // namespace zul::compiler
