#pragma once
// Where a camera keeps its files, and which names may become a camera's folder. Folder texts
// always end in "/" so a file name can be appended directly.
#include <filesystem>
#include <string>
#include <string_view>

namespace vdl::engine {

class twebcamsettings;

// The text with a "/" appended when it does not end in one. An empty text stays empty (a
// relative folder), never "/" at the root of the file system.
std::string WithTrailingSlash(std::string_view folder);

// Base folder + camera name + "/": holds lastpic.jpg.
std::string CameraFolder(std::string_view base_folder, const twebcamsettings& settings);
// The data folder: the record's own DataFolder when set, else the camera folder. Holds the
// recordings, mask.bmp, tripwire.bmp, header.txt, the tripwire counter files and the alarm
// pictures.
std::string RecordFolder(std::string_view base_folder, const twebcamsettings& settings);

// A camera's name is also the name of its folder under the base folder, so it must be one
// plain folder name: not empty, not "." or "..", no "/" and no NUL, and short enough for the
// file system (255 bytes in UTF-8). A name from the record that fails this would put the
// camera's files outside its own folder.
bool IsSafeCameraName(std::string_view name);
// Throws VdlError(CameraNameMessage(name)) when the name fails IsSafeCameraName.
void CheckCameraName(std::string_view name);
std::string CameraNameMessage(std::string_view name);

// "001" .. "999" for a new camera's name "Cam" + number; from 1000 on a letter for the
// thousands (1000 gives "A000", 2345 gives "B345").
std::string CamNumberText(int n);

// The number for a new camera's default name: the first number above count for which no
// folder base folder + "Cam" + CamNumberText(number) exists.
int FirstFreeCameraNumber(int count, const std::filesystem::path& base_folder);

}  // namespace vdl::engine
