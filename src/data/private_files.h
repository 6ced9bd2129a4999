#pragma once
// Files and folders of the shop's data are the operator's own: the database, its copies and the
// settings files are readable and writable by their owner only (0600), and the folders the program
// makes for them are open to their owner only (0700). Elsewhere than on Unix these calls only make
// the files and folders.
#include <QString>

#include <filesystem>

namespace qv {

// Gives an existing file the owner-only rights. False when they could not be set.
bool restrictToOwner(const QString& file);

// Makes an empty file with the owner-only rights when there is none at path, so that whatever is
// written into it later never was readable by others. Names that are no file (empty, ":memory:",
// "file:" addresses) and existing files are left alone. False when the file could not be made.
bool createOwnerOnlyFile(const QString& path);

// Makes the folder and every missing folder above it, each with the owner-only rights; folders that
// exist keep theirs. True when the folder exists afterwards.
bool makeOwnerOnlyFolder(const QString& path);

// The path as the file system names it (the local 8-bit encoding, or wide characters on Windows).
std::filesystem::path fsPath(const QString& path);

} // namespace qv
