#pragma once
// The command line's import:  quorvia import-members FILE [--dry-run] [--update] [--create-missing]
// Prints the preview the import window shows, then imports (unless --dry-run). Exits 0 only when
// the file was imported or, with --dry-run, would be.
#include <QStringList>

namespace qv {
// args: what follows "import-members".
int importMembersCommand(const QStringList& args);
}
