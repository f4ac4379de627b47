// File-system path texts handled as the platform's string path methods do: "/" separates
// components, repeated slashes count as one, a trailing slash is dropped, "/" alone is the
// root, and a name that starts with a dot and has no other dot (".hidden") has no extension.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Foundation {

// "/tmp" + "a.txt" -> "/tmp/a.txt"; "" + "a" -> "a"; "/tmp/" + "" -> "/tmp".
std::string appendingPathComponent(std::string_view path, std::string_view component);
// "/tmp/a.txt" -> "a.txt"; "/tmp/" -> "tmp"; "/" -> "/"; "" -> "".
std::string lastPathComponent(std::string_view path);
// "/tmp/a.tar.gz" -> "gz"; "/tmp/" -> ""; ".hidden" -> ""; "a." -> "".
std::string pathExtension(std::string_view path);
// "/tmp/a.txt" -> "/tmp"; "/tmp" -> "/"; "/" -> "/"; "a.txt" -> "".
std::string deletingLastPathComponent(std::string_view path);
// "/tmp/a.tar.gz" -> "/tmp/a.tar"; "/tmp/" -> "/tmp"; ".hidden" -> ".hidden".
std::string deletingPathExtension(std::string_view path);
// "/tmp/a" + "txt" -> "/tmp/a.txt"; "/tmp/" + "txt" -> "/tmp.txt"; "" and "/" stay as they are.
std::string appendingPathExtension(std::string_view path, std::string_view extension);
// "/tmp/a" -> {"/", "tmp", "a"}; "tmp/a/" -> {"tmp", "a", "/"}; "" -> {}.
std::vector<std::string> pathComponents(std::string_view path);

} // namespace Foundation
