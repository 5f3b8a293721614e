// Scratch directories and whole-file reads and writes, shared by the tests
// and the fuzz targets. Nothing here needs GoogleTest, so the fuzz targets,
// which have libFuzzer's main instead, can link it too.
#ifndef KVSCRATCH_H
#define KVSCRATCH_H

#include <string>
#include <vector>

namespace kvtest {

// Who must be able to enter a scratch directory's parents. A test that runs
// something as the unprivileged user "nobody" asks for Everyone: TMPDIR may
// lie in a private folder (a home folder, a folder made by mktemp -d), and
// then /tmp is taken instead.
enum class Reach { Owner, Everyone };

// A fresh directory of mode 0700, removed with its content at the end.
class TempDir {
public:
    // Made under TMPDIR (or /tmp), or under the first of the two that every
    // user may enter when reach is Everyone.
    explicit TempDir(Reach reach = Reach::Owner);
    // Made under parent.
    explicit TempDir(const std::string& parent);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return _path; }
    // The path of name inside the directory.
    std::string file(const std::string& name) const { return _path + "/" + name; }
    // Writes bytes into a new file of a unique name (mkstemp) and returns its path.
    std::string newFile(const std::string& bytes) const;
    // Writes bytes into the file of that name in the directory and returns its path.
    std::string putFile(const std::string& name, const std::string& bytes) const;
    // Whether every user may enter the directory's parents; the directory
    // itself is its owner's until a test hands it to another.
    bool everyoneCanEnterItsParents() const;

private:
    std::string _path;
};

// Whether every user may search each directory on the way to path, path included.
bool everyoneCanEnter(const std::string& path);

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool exists(const std::string& path);
// The names in a directory, sorted, without "." and "..".
std::vector<std::string> listDir(const std::string& dir);
void makeDir(const std::string& path);
// Removes path and everything below it, giving back the rights that tests
// took away first.
void removeTree(const std::string& path);

}  // namespace kvtest

#endif
