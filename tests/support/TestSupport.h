#pragma once

#include <QString>
#include <QTemporaryDir>

#include <string>

namespace test {

// Points both settings scopes at a fresh folder of this test run.
void RedirectSettingsForRun();

// A temporary folder removed with the object.
class TempDir {
public:
    TempDir();
    QString Path() const { return m_dir.path(); }
    // Path of a file name inside the folder, as 8-bit text.
    std::string File(const std::string& name) const;

private:
    QTemporaryDir m_dir;
};

// Runs a program with arguments and optional standard input; returns its exit
// code (-1 when it did not start) and fills its standard output and error.
int RunProgram(const QString& program, const QStringList& arguments, const QByteArray& input,
               QByteArray* output, QByteArray* error = nullptr, int timeoutMs = 60000);

// The path of a program built with the project (tools/), or of one on PATH.
QString ToolPath(const QString& name);

} // namespace test
