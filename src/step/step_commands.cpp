/*
 * Rewrites command lines and dependency files by splitting text into words, swapping or dropping
 * some, and writing the rest back so that it reads as the same words. Dependency text goes from
 * depfileRules through ruleWithout to depfileWithout; a link's response files go from
 * responseFileWords through a replacement to responseFileText. For compiles the order of calls
 * counts: versionCompile keeps the positions of the arguments, withRecordedResponseFiles relies on
 * those positions, and compileFromCopy shifts them, so it has to come after both. No state is kept
 * between calls.
 */
#include "step_commands.h"

#include <algorithm>
#include <cstddef>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool startsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A word of a dependency file, as written and as it names a file.
struct DepfileWord {
  // Goes back into the output, so that the escapes of the input survive.
  std::string written;
  std::string file;
};

// The length of a backslash and the line end after it at `i`, or 0.
std::size_t continuationAt(std::string_view text, std::size_t i) {
  // Gives 2 for a backslash before \n or a lone \r and 3 before \r\n, so that a caller steps over
  // the whole line end.
  if (text[i] != '\\' || i + 1 >= text.size()) return 0;
  if (text[i + 1] == '\n') return 2;
  if (text[i + 1] != '\r') return 0;
  return i + 2 < text.size() && text[i + 2] == '\n' ? 3 : 2;
}

// The word that starts at `i`, which it moves past the word: "\ " and "\#"
// are a space and a # of the file's name, "$$" a $.
DepfileWord depfileWordAt(std::string_view text, std::size_t& i) {
  // The caller has to start at a character that is neither white space nor a continuation, as
  // depfileRules does; otherwise `i` stays where it is and the caller's loop would not advance.
  DepfileWord word;
  while (i < text.size() && !isSpace(text[i]) && continuationAt(text, i) == 0) {
    const std::string_view next = text.substr(i, 2);
    // Other backslashes are plain characters, so `C:\x.h` keeps its own. At the end of the text
    // `next` is a single character and matches none of the pairs.
    if (next == "\\ " || next == "\\#" || next == "$$") {
      word.written += next;
      word.file += next[1];
      i += 2;
    } else {
      word.written += text[i];
      word.file += text[i];
      ++i;
    }
  }
  return word;
}

// The rules of a dependency file, each the words of one logical line (a
// backslash before a line end goes on with the next).
std::vector<std::vector<DepfileWord>> depfileRules(std::string_view text) {
  // One rule stands ready from the start, and a blank line adds an empty one; ruleWithout turns
  // such rules into nothing.
  std::vector<std::vector<DepfileWord>> rules(1);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t continuation = continuationAt(text, i);
    if (continuation != 0) {
      i += continuation;
    } else if (text[i] == '\n') {
      rules.emplace_back();
      ++i;
    } else if (isSpace(text[i])) {
      ++i;
    } else {
      rules.back().push_back(depfileWordAt(text, i));
    }
  }
  return rules;
}

// Whether the word ends the targets of its rule: "target:" (a drive letter's
// colon, "C:\x", goes on).
bool endsTargets(const DepfileWord& word) { return endsWith(word.file, ":"); }

}  // namespace

// Works on the text, so symbolic links are not followed: `../x.h` from `/b/sub` is joined to
// `/b/sub/../x.h`, where `..` takes `sub` off the parts again and leaves `/b/x.h`.
std::string absolutePath(std::string_view base, std::string_view path) {
  std::string joined;
  // A Windows path from its drive letter is absolute too.
  if ((!path.empty() && path[0] == '/') || (path.size() >= 2 && path[1] == ':')) {
    joined = std::string(path);
  } else {
    joined = std::string(base) + "/" + std::string(path);
  }
  // The parts are views into `joined`, which must therefore stay unchanged until the result is
  // built.
  std::vector<std::string_view> parts;
  std::string_view rest = joined;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
    if (part.empty() || part == ".") continue;
    // A `..` with no folder before it to take off is kept: `a/../../b` from the base `.` becomes
    // `./../b`.
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  // The loop below puts a slash before each part, so an absolute path starts from nothing and a
  // relative one from `.`. The root has no parts and gets its slash on return.
  std::string normal = joined[0] == '/' || (joined.size() >= 2 && joined[1] == ':') ? "" : ".";
  // A drive letter goes first without a slash: `C:/a/../b` gives `C:/b`, not `/C:/b`.
  if (!parts.empty() && parts.front().size() == 2 && parts.front()[1] == ':') {
    normal = std::string(parts.front());
    parts.erase(parts.begin());
  }
  for (const std::string_view part : parts) {
    normal += '/';
    normal += part;
  }
  return normal.empty() ? "/" : normal;
}

// A file in the root gives `/` rather than an empty text, and a bare name gives `.`, so that the
// result can stand as a folder in a command.
std::string folderOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

std::string fileNameOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Quotes open and close within a word without ending it: `a"b c"d` is the one word `ab cd`, and
// `""` is an empty word. An unclosed quote runs to the end of the text.
std::vector<std::string> responseFileWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i == text.size()) break;
    std::string word;
    char quote = 0;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (quote == 0 && isSpace(c)) break;
      // Tested before the quotes, so that an escaped quote is text and closes nothing. A backslash
      // that ends the text has nothing to escape and is kept.
      if (c == '\\' && i + 1 < text.size()) {
        word += text[++i];
      } else if (quote != 0 && c == quote) {
        quote = 0;
      } else if (quote == 0 && (c == '\'' || c == '"')) {
        quote = c;
      } else {
        word += c;
      }
    }
    words.push_back(word);
  }
  return words;
}

std::string responseFileText(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    // An empty word has to be written as `""`, or reading the text back would lose it.
    bool plain = !word.empty();
    for (const char c : word) plain = plain && !isSpace(c) && c != '\\' && c != '"' && c != '\'';
    if (plain) {
      text += word;
      continue;
    }
    text += '"';
    for (const char c : word) {
      if (c == '\\' || c == '"') text += '\\';
      text += c;
    }
    text += '"';
  }
  text += '\n';
  return text;
}

// A dot counts as the start of an extension only inside the file's name and not as its first
// character: `main.cpp.o` gives `main.cpp.version.o`, but `dir.d/main` gives `dir.d/main.version`.
std::string versionObjectOf(std::string_view object) {
  const std::size_t slash = object.find_last_of('/');
  const std::size_t dot = object.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ||
      dot == (slash == std::string_view::npos ? 0 : slash + 1))
    return std::string(object) + ".version";
  return std::string(object.substr(0, dot)) + ".version" + std::string(object.substr(dot));
}

// `from` must not be empty: an empty text ends every option, and `to` would be glued to each of
// them. The dash is required so that a longer path with the same end, such as `sub/a.o` for `a.o`,
// is left alone.
Arguments withPathReplaced(Arguments arguments, std::string_view from, std::string_view to) {
  for (std::string& argument : arguments) {
    if (argument == from) {
      argument = std::string(to);
    } else if (argument.size() > from.size() && argument[0] == '-' && endsWith(argument, from)) {
      argument.replace(argument.size() - from.size(), from.size(), to);
    }
  }
  return arguments;
}

// The first -MF wins, whether its file is the next argument or glued to it; a bare -MF at the end
// names nothing.
std::string depfileOf(const Arguments& arguments) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "-MF" && i + 1 < arguments.size()) return arguments[i + 1];
    if (startsWith(argument, "-MF") && argument.size() > 3) return argument.substr(3);
  }
  return "";
}

// One -MT for something else is enough to refuse the command, wherever it stands. For the object
// `a.o`, `-MT sub/a.o` passes, while `-MT suba.o` does not, because the slash is part of the
// comparison.
bool compilesInto(const Arguments& arguments, std::string_view object) {
  bool compiles = false;
  bool named = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool last = i + 1 == arguments.size();
    if (argument == "-c") compiles = true;
    if (argument == "-o" && !last && arguments[i + 1] == object) named = true;
    // The target of its dependency file is the object, named from the top
    // of the build tree where make compiles in another folder.
    if (argument == "-MT" && !last && arguments[i + 1] != object &&
        !endsWith(arguments[i + 1], "/" + std::string(object)))
      return false;
  }
  return compiles && named;
}

// Rewrites in place as it goes, so after a false result the arguments may be half changed (-c
// already turned into -E) and must not be run.
bool preprocessingOnly(Arguments& arguments, std::string_view object, std::string_view nullDevice) {
  bool compiles = false;
  bool named = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string& argument = arguments[i];
    if (argument == "-c") {
      argument = "-E";
      compiles = true;
    } else if (argument == "-o" && i + 1 < arguments.size() && arguments[i + 1] == object) {
      arguments[++i] = std::string(nullDevice);
      named = true;
    }
  }
  return compiles && named;
}

namespace {

// The rule as it stays when the bumped headers go: "" where nothing stays.
// An empty rule for a bumped header (-MP) goes with it.
std::string ruleWithout(const std::vector<DepfileWord>& rule,
                        const std::function<bool(const std::string&)>& isBumped) {
  // The targets keep the colon that ends them, as part of the last word or as a word of its own. A
  // rule without a colon counts as targets throughout, and its words are kept.
  std::vector<const DepfileWord*> targets;
  std::vector<const DepfileWord*> prerequisites;
  bool inTargets = true;
  for (const DepfileWord& word : rule) {
    if (inTargets) {
      targets.push_back(&word);
      if (endsTargets(word)) inTargets = false;
    } else if (!isBumped(word.file)) {
      prerequisites.push_back(&word);
    }
  }
  // The colon is no part of the file's name and has to go before the question. A colon standing
  // alone leaves an empty name, which must not hold the rule back.
  const auto isBumpedTarget = [&](const DepfileWord* target) {
    std::string file = target->file;
    if (endsWith(file, ":")) file.pop_back();
    return file.empty() || isBumped(file);
  };
  // A rule goes only when its targets are bumped headers and it has nothing left to list. `a.o:
  // version.h` stays as `a.o:`, since its target is still built, and `version.h:` disappears.
  if (targets.empty() || (!inTargets && prerequisites.empty() &&
                          std::all_of(targets.begin(), targets.end(), isBumpedTarget)))
    return "";
  std::string line;
  for (const DepfileWord* target : targets) {
    if (!line.empty()) line += ' ';
    line += target->written;
  }
  for (const DepfileWord* prerequisite : prerequisites) {
    line += " \\\n  ";
    line += prerequisite->written;
  }
  return line + "\n";
}

}  // namespace

std::string depfileWithout(std::string_view text,
                           const std::function<bool(const std::string&)>& isBumped) {
  std::string kept;
  for (const std::vector<DepfileWord>& rule : depfileRules(text)) kept += ruleWithout(rule, isBumped);
  return kept;
}

// Words are replaced where they stand, none added or taken out, so the indexes of the record's
// response files still fit the result.
Arguments versionCompile(const CompileRecord& record, std::string_view versionObject,
                         std::string_view source) {
  Arguments arguments = record.arguments;
  const std::string depfile = depfileOf(arguments);
  // A compile without a dependency file must skip this, because withPathReplaced needs a text to
  // look for.
  if (!depfile.empty()) arguments = withPathReplaced(arguments, depfile, std::string(versionObject) + ".d");
  arguments = withPathReplaced(arguments, record.object, versionObject);
  if (source != record.source) {
    for (std::string& argument : arguments)
      if (argument == record.source) argument = std::string(source);
  }
  return arguments;
}

// An @ argument whose file cannot be read stays a word as it is. The words of a response file are
// not opened in turn, even where one starts with @.
std::vector<std::string> linkWords(const Arguments& arguments, const ResponseFileReader& read) {
  std::vector<std::string> words;
  for (const std::string& argument : arguments) {
    std::string content;
    if (argument.size() > 1 && argument[0] == '@' && read(argument.substr(1), content)) {
      for (std::string& word : responseFileWords(content)) words.push_back(std::move(word));
    } else {
      words.push_back(argument);
    }
  }
  return words;
}

// Objects are matched as whole words, so `objects` must be spelled as in the command. A readable
// response file gets a copy even where no word of it changes, and the build's own file is left as
// it was.
CommandWithFiles linkWithVersionObjects(const Arguments& arguments, const std::vector<std::string>& objects,
                                        const ResponseFileReader& read) {
  const auto replaced = [&](const std::string& word) {
    for (const std::string& object : objects)
      if (word == object) return versionObjectOf(word);
    return word;
  };
  CommandWithFiles link;
  for (const std::string& argument : arguments) {
    std::string content;
    if (argument.size() > 1 && argument[0] == '@' && read(argument.substr(1), content)) {
      std::vector<std::string> words = responseFileWords(content);
      for (std::string& word : words) word = replaced(word);
      const std::string copy = argument.substr(1) + ".quorbel";
      link.responseFiles.emplace_back(copy, responseFileText(words));
      link.arguments.push_back("@" + copy);
    } else {
      link.arguments.push_back(replaced(argument));
    }
  }
  return link;
}

// An index in the record is the position of the @ argument in the recorded command, so `arguments`
// must still have that order and length up to there.
CommandWithFiles withRecordedResponseFiles(Arguments arguments, const CompileRecord& record,
                                           std::string_view versionObject) {
  CommandWithFiles command{std::move(arguments), {}};
  for (const auto& [index, content] : record.responseFiles) {
    if (index >= command.arguments.size()) continue;
    // Numbered by the copies made so far, not by `index`, so the names run on without gaps.
    const std::string copy =
        std::string(versionObject) + ".rsp" + std::to_string(command.responseFiles.size());
    command.responseFiles.emplace_back(copy, content);
    command.arguments[index] = "@" + copy;
  }
  return command;
}

bool compileFromCopy(Arguments& arguments, std::string_view source, std::string_view copy) {
  std::size_t at = arguments.size();
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Quote folders are searched in the order given, so one that the command sets itself could
    // come before the source's folder. The prefix covers the glued form as well.
    if (startsWith(argument, "-iquote") || argument == "-I-") return false;
    if (argument == source) at = i;
  }
  if (at == arguments.size()) return false;
  arguments[at] = std::string(copy);
  arguments.insert(arguments.begin() + static_cast<std::ptrdiff_t>(at),
                   {"-iquote", folderOf(source)});
  return true;
}

// Reads line by line without preprocessing, so an include in a comment block or under a false #if
// is listed too. Blanks around the # are accepted; <...> names, macros and empty names are passed
// over.
std::vector<std::string> quotedIncludes(std::string_view text) {
  std::vector<std::string> names;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    std::size_t i = 0;
    const auto skipBlanks = [&] {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    };
    skipBlanks();
    if (i == line.size() || line[i] != '#') continue;
    ++i;
    skipBlanks();
    if (line.substr(i, 7) != "include") continue;
    i += 7;
    skipBlanks();
    if (i == line.size() || line[i] != '"') continue;
    const std::size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos || close == i + 1) continue;
    names.emplace_back(line.substr(i + 1, close - i - 1));
  }
  return names;
}

// `../../a/x.h` passes, and `..` alone fails because it never goes down to a name.
bool isPlainRelativeName(std::string_view name) {
  if (name.empty() || name[0] == '/') return false;
  bool goingDown = false;
  while (!name.empty()) {
    const std::size_t slash = name.find('/');
    const std::string_view part = name.substr(0, slash);
    name.remove_prefix(slash == std::string_view::npos ? name.size() : slash + 1);
    // Has to come before the test for a leading dot, which would refuse `..` as well.
    if (part == "..") {
      if (goingDown) return false;
      continue;
    }
    if (part.empty() || part[0] == '.') return false;
    goingDown = true;
  }
  return goingDown;
}
