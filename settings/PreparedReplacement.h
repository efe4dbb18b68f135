#pragma once

// A file replacement prepared ahead, so that showing it later takes only a rename.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace settings {

// The same replacement as replaceFile in two steps, for a caller that knows the new bytes before
// it may show them: construction does everything that waits for the disk (the new bytes reach it
// in a temporary file beside the file) and changes nothing that anyone sees; commit() then only
// renames. If the file changed meanwhile, or could not be prepared, commit() makes the whole
// replacement there and then from the file as it is, with the same rules and refusals as
// replaceFile. The folder of a committed rename reaches the disk at the next preparation or
// write in it, or at syncCommittedReplacements(): a crash before then leaves the old file or the
// new one, whole. A replacement never committed leaves no trace.
class PreparedReplacement
{
public:
    PreparedReplacement(std::string path, std::function<std::string(std::string_view)> edit);
    ~PreparedReplacement();
    PreparedReplacement(PreparedReplacement &&) noexcept;
    PreparedReplacement &operator=(PreparedReplacement &&) = delete;

    // False when the write is refused; the file then stays as it was. Call it once.
    bool commit();

private:
    struct Staged;
    std::string m_path;
    std::function<std::string(std::string_view)> m_edit;
    std::unique_ptr<Staged> m_staged;
};

} // namespace settings
