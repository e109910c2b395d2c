#pragma once
// Runs numbrel-sim as a child process on a script and keeps what it printed, and reads the
// parts of its dumps that belong to the game (the clock, the sound and host logs and the
// games-services calls are the process's own and start again with each launch).

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace simrun {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<std::string> dumps() const {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) lines.push_back(line);
        return lines;
    }
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

/// Runs the binary with args (a script file is written to folder/name.sim when script is given).
inline Result run(const std::string& folder, const std::string& name, const std::string& script,
                  const std::string& extraArgs = "") {
    const std::string base = folder + "/" + name;
    std::string command = std::string(NUMBREL_SIM_BINARY) + " " + extraArgs;
    if (!script.empty()) {
        writeFile(base + ".sim", script);
        command += " " + base + ".sim";
    }
    command += " >" + base + ".out 2>" + base + ".err";
    Result r;
    const int status = std::system(command.c_str());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(base + ".out");
    r.err = readFile(base + ".err");
    return r;
}

/// The dump without what each process keeps for itself: "t", "host", "sounds" and "games".
inline std::string gamePart(const std::string& dump) {
    auto cut = [&](const std::string& from, const std::string& to) {
        const size_t a = dump.find(from);
        const size_t b = dump.find(to, a == std::string::npos ? 0 : a);
        if (a == std::string::npos || b == std::string::npos) return std::string("<missing ") + from + ">";
        return dump.substr(a, b - a);
    };
    return cut("\"scene\":", ",\"host\":") + cut("\"buttons\":", ",\"games\":") + cut("\"missingAssets\":", "}");
}

/// The game as the rules and the menus hold it: the dump's "game" and "app" objects without the
/// scene's history of notifications (a scene rebuilt from a saved state has shown only its
/// own) and with no screen coordinates, so dumps of other screen sizes compare.
inline std::string gameModel(const std::string& dump) {
    auto cut = [&](const std::string& from, const std::string& to) {
        const size_t a = dump.find(from);
        const size_t b = dump.find(to, a == std::string::npos ? 0 : a);
        if (a == std::string::npos || b == std::string::npos) return std::string("<missing ") + from + ">";
        return dump.substr(a, b - a);
    };
    return cut("\"scene\":", ",\"notifications\":") + cut(",\"results\":", ",\"host\":");
}

/// The dump's notification texts, oldest first.
inline std::vector<std::string> notifications(const std::string& dump) {
    std::vector<std::string> texts;
    const size_t at = dump.find("\"notifications\":[");
    if (at == std::string::npos) return texts;
    const size_t end = dump.find(']', at);
    for (size_t q = dump.find('"', at + 17); q != std::string::npos && q < end;) {
        const size_t close = dump.find('"', q + 1);
        if (close == std::string::npos || close > end) break;
        texts.push_back(dump.substr(q + 1, close - q - 1));
        q = dump.find('"', close + 1);
    }
    return texts;
}

/// True when the texts of a rebuilt scene are the last ones the uninterrupted scene showed.
inline bool endsWith(const std::vector<std::string>& all, const std::vector<std::string>& tail) {
    return tail.size() <= all.size() &&
           std::equal(tail.begin(), tail.end(), all.end() - static_cast<long>(tail.size()));
}

/// One field of the dump's "game" object as text (numbers and flags), "" when missing.
inline std::string gameField(const std::string& dump, const std::string& key) {
    const size_t game = dump.find("\"game\":");
    if (game == std::string::npos) return {};
    const size_t at = dump.find("\"" + key + "\":", game);
    if (at == std::string::npos) return {};
    const size_t start = at + key.size() + 3;
    const size_t end = dump.find_first_of(",}", start);
    return dump.substr(start, end - start);
}

/// The lines of a script, without comments and blank lines.
inline std::vector<std::string> scriptLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

inline std::string join(const std::vector<std::string>& lines, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to && i < lines.size(); ++i) text += lines[i] + "\n";
    return text;
}

/// A folder of its own, removed with the object.
class Folder {
public:
    /// In base when given (a memory-backed folder for tests that write many times).
    explicit Folder(const std::string& base = "") {
        const std::filesystem::path root =
            base.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(base);
        std::string pattern = (root / "numbrel-resume-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data())) path_ = buffer.data();
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::string& path() const { return path_; }
    std::string sub(const std::string& name) const {
        std::filesystem::create_directories(path_ + "/" + name);
        return path_ + "/" + name;
    }

private:
    std::string path_;
};

} // namespace simrun
