#pragma once
// The emulator's help: the compiled help file "zorvemu.chm" beside the
// program, shown by whatever viewer the desktop has for it.
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

inline constexpr const char* help_file_name = "zorvemu.chm";
inline constexpr const char* help_error_text = "Файл справки не найден или поврежден";
inline constexpr const char* help_error_caption = "Ошибка справки";

// The help file in the program's folder; the bare name when the folder is
// not known.
QString help_file_path(const QString& program_folder);

enum class help_file_state { usable, missing, damaged };
// A compiled help file starts with its own signature; anything else is
// damaged.
help_file_state check_help_file(const QString& path);

// Hands a usable help file to the desktop's viewer through open_url (a
// file URL, never a command line). False when the file is missing or
// damaged or nothing opened it.
bool open_help_file(const QString& path, const std::function<bool(const QUrl&)>& open_url);
