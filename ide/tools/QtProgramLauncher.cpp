/*
 * Converts standard strings to Qt's types and hands them to QProcess, either leaving the program
 * running or blocking until it ends.
 */
#include "QtProgramLauncher.h"

#include <QProcess>
#include <QStringList>

namespace zul {

namespace {

QStringList argumentList(const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& argument : arguments) list.append(QString::fromStdString(argument));
    return list;
}

}  // namespace

bool QtProgramLauncher::startDetached(const std::string& program, const std::vector<std::string>& arguments) {
    return QProcess::startDetached(QString::fromStdString(program), argumentList(arguments));
}

void QtProgramLauncher::runAndWait(const std::string& program, const std::vector<std::string>& arguments) {
    // Blocks the calling thread until the program ends; its exit code is not passed on.
    QProcess::execute(QString::fromStdString(program), argumentList(arguments));
}

}  // namespace zul
