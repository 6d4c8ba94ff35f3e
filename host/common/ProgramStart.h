#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// How tavro-host and tavro-batch start, in one place, so that both read their
// command line, make their application object and reach the plant databases
// the same way.
namespace tavro::host {

// Reads the command line (without the program's name) before any display is
// needed. "--help" or "-h" prints `help` and ends the program with status 0;
// a line `read` refuses (it throws UsageError) is told on standard error as
// "PROGRAM: why" above `help`, and ends it with status 2. Otherwise gives
// nothing and the program goes on with what `read` kept.
std::optional<int> readCommandLine(int argc, char** argv, const char* program, const QString& help,
                                   const std::function<void(const QStringList& arguments)>& read);

// The application object as every program makes it: the offscreen
// platform's chatter muted, a private runtime folder where the environment
// names none, the suite's names (settings and data folders), the plant
// backends registered, and `settingsFile`, when given, read instead of the
// usual settings files. `argc` must outlive the object.
std::unique_ptr<QApplication> startApplication(int& argc, char** argv, const QString& settingsFile);

} // namespace tavro::host
