// Path helpers shared by the reader, the output files and the writers.
//
// In: paths as the user or the caller wrote them ("/" inside, a "\" accepted). Out: paths with "/"
// separators, the existing file a path names (exact spelling first, then a case-insensitive match of
// the file name in the same folder), and the path pieces the driver splits a source path into.
#pragma once

#include <optional>
#include <string>

namespace zul::compiler {

// Every "\" becomes "/".
std::string ToInternalPath(std::string path);
// The folder part of a path, ending with "/"; empty when the path has no folder.
std::string DirectoryOf(const std::string& path);
// The part after the last "/".
std::string FileNameOf(const std::string& path);
// The file name without its extension (the part from the last "." on).
std::string FileStemOf(const std::string& path);
// folder + name, with one "/" between them; name alone when the folder is empty.
std::string JoinPath(const std::string& folder, const std::string& name);
// The path made absolute against folder when it is relative.
std::string AbsoluteAgainst(const std::string& folder, const std::string& path);
// The path without its extension: everything from the last "." of the file name on is removed.
std::string WithoutExtension(const std::string& path);

bool IsExistingFile(const std::string& path);
// The existing regular file that the path names: the path itself, else a file of the same folder
// whose name equals the path's file name without regard to case. nullopt when neither exists.
std::optional<std::string> FindInputFile(const std::string& path);

// Turns "\" into "/"; when the file exists the path becomes the spelling found and the result is
// false; the result is true when the file is missing.
bool ResolveExistingFile(std::string& path);
// The canonical spelling of a path: the path unchanged.
std::string CanonicalFileName(const std::string& path);
// The short form of a path: this system has none, so the path unchanged.
std::string GetShortFileName(const std::string& path);
// The long form of the full path of an existing file: absolute, with "." and ".." resolved.
std::string GetLongFileName(const std::string& path);

}  // namespace zul::compiler
