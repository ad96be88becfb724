// An output file that appears under its name only when complete: written beside it, then renamed.
#pragma once

#include <fstream>
#include <string>

class CAtomicOutputFile {
public:
    // Opens "<path>.<process id>.part" in the target's folder; throws CToolError if it cannot.
    explicit CAtomicOutputFile(const std::string& path);
    // Removes the temporary file unless Commit succeeded.
    ~CAtomicOutputFile();
    CAtomicOutputFile(const CAtomicOutputFile&) = delete;
    CAtomicOutputFile& operator=(const CAtomicOutputFile&) = delete;

    std::ostream& Stream() { return stream; }
    // Closes the file, checks that every write went through and renames it over the target.
    void Commit();

    const std::string& Path() const { return path; }
    const std::string& TemporaryPath() const { return temporaryPath; }

private:
    std::string path;
    std::string temporaryPath;
    std::ofstream stream;
    bool committed = false;
};
