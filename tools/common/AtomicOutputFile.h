// An output file that appears under its name only when complete: written beside it, then renamed.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

// A regular file (or a new name) is written as "<name>.<process id>.part" in the folder of the file it
// finally replaces and renamed over it on success; a symbolic link is followed, so the link stays and its
// target is replaced. A device, FIFO or socket is written in place: it cannot be replaced, only written to.
// The temporary file is removed when the object goes without a commit, and when the process is ended by
// SIGINT, SIGTERM or SIGHUP (which then exits with 128 + the signal number).
class CAtomicOutputFile {
public:
    // Throws CToolError naming the path if it is a folder or the file cannot be created.
    explicit CAtomicOutputFile(const std::string& path);
    ~CAtomicOutputFile();
    CAtomicOutputFile(const CAtomicOutputFile&) = delete;
    CAtomicOutputFile& operator=(const CAtomicOutputFile&) = delete;

    std::ostream& Stream() { return stream; }
    // Flushes and closes the file and checks that every write went through; throws CToolError if not.
    void Finish();
    // Renames the finished file over its target (nothing to do when written in place).
    void Place();
    void Commit() {
        Finish();
        Place();
    }

    const std::string& Path() const { return path; }
    // The file being written: the temporary file, or the target itself when written in place.
    const std::string& TemporaryPath() const { return temporaryPath; }
    bool WritesInPlace() const { return inPlace; }

private:
    std::string path;
    std::string finalPath;  // the symbolic link's target, or the path itself
    std::string temporaryPath;
    std::ofstream stream;
    bool inPlace = false;
    bool finished = false;
    bool placed = false;
};

// The files of one run, committed together: all are finished first and only then renamed, so a failure
// of any (a full disk, a write error) leaves every existing file as it was and no temporary file behind.
class CAtomicOutputSet {
public:
    CAtomicOutputFile& Add(const std::string& path);
    void Commit();
    const std::vector<std::unique_ptr<CAtomicOutputFile>>& Files() const { return files; }

private:
    std::vector<std::unique_ptr<CAtomicOutputFile>> files;
};

// Throws CToolError when one of the outputs is one of the inputs (the same file under any name).
void RefuseInputsAsOutputs(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs);
