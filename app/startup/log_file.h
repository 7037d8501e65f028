#pragma once
// The program log's place: "<name>" in the program's own held folder in the
// temporary folder (OwnTempFolder: "<temp>\Talvenor\IXO\" when its road is
// sound, else a new private folder of this run); no log at all when there is
// none. The first call creates g_simpleLog and rotates the previous file;
// later calls keep that logger.
void InitLogFile(const wchar_t* name);
