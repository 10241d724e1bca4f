#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Every text data file (maps, tilesets, characters, fonts, shaders) is read through these, and
// the one file the game ever writes, a map, is written through them.
//
// The line grammar the line-based files share: the whole text is split on '\n', each line is
// trimmed of space, tab, LF and CR at both ends (so CR LF files read like LF files) and split
// on ':' into pieces; the first piece is the key.

// Opens a data file for reading, in binary mode, or gives null. Only a regular file (or a link
// to one) is ever opened: a FIFO, a device, a folder or a socket counts as unreadable and is
// not opened at all, so nothing waits for a writer and no device's open runs. Every reader of a
// data file (text, image, font) opens it through this.
std::FILE* openDataFile(const char* path);

// True when the file opens for reading through openDataFile: a FIFO, a folder or a file without
// read permission counts as absent here, although something of that name is there.
bool fileExists(const char* path);

// The whole file as a new NUL-terminated array, bytes as stored; the caller owns it and frees
// it with delete[]. Null when the file cannot be opened.
char* readFile(const char* path);

// Replaces the file with the NUL-terminated text, in text mode; silently does nothing when the
// file cannot be opened (its folder missing, no permission).
void writeFile(const char* path, const char* text);

// Writes the NUL-terminated text as a new file, only where nothing of that name exists: an
// existing file, a FIFO, a folder or a link (dangling or not) is left as it is and nothing is
// written, so a link is never followed at the last component. Mode 0666 less the umask, as
// writeFile gives. Fails silently, as writeFile does. The text is written under a temporary
// name beside the file and given the name only once it is whole, so a write cut short (a full
// disk, a file-size limit) leaves no file rather than a part of the text, what another process
// puts at the name meanwhile stays as it is, and only the temporary name is ever removed. On a
// file system that can neither link nor rename without replacing, nothing is written.
void createFile(const char* path, const char* text);

// Whether a name taken from a data file, joined to a folder, stays below that folder: false
// for an absolute name and for one with a ".." segment, whatever lies around it.
bool staysInFolder(const std::string& name);

// The pieces between delimiters: always one more piece than there are delimiters, empty
// pieces kept.
std::vector<std::string> split(std::string text, char delimiter);

// Remove space, tab, LF and CR (and only those) at the end, the start, or both ends.
std::string rtrim(std::string text);
std::string ltrim(std::string text);
std::string trim(std::string text);
