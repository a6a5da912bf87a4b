#pragma once
// A fresh program directory with copies of the built programs, for end-to-end tests of the real
// executables: they take their directory from where they run.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Real clients started from now on sign themselves in through their test hook as the demo
// service's sample principal, with no credential store to remember anything in.
void SignInAsSamplePrincipal();

class ProgramDir {
public:
    ProgramDir();

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path() + QLatin1Char('/'); }
    QString file(const QString& name) const { return path() + name; }

    // Copies a built program into the directory, with the project's shared library beside it
    // (the programs load it from their own folder).
    bool installProgram(const QString& name);
    // Copies the built skin pictures, when the build made them.
    void installSkin();
    bool writeFile(const QString& name, const QByteArray& contents);
    QByteArray readFile(const QString& name) const;

    // Runs a program from the directory with message boxes recorded, and waits for it to end.
    // Returns the exit code, or -1 when it did not end in time or crashed.
    int run(const QString& program, int timeoutMs = 60000, const QStringList& args = {});
    // The message boxes shown so far, one "caption\ttext" each (line breaks escaped).
    QStringList messages() const;
    QProcessEnvironment environment() const;

    static QString builtProgram(const QString& name);

private:
    QTemporaryDir dir_;
};
