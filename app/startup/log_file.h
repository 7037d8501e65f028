#pragma once
// The program log's place: "<temp>\Talvenor\IXO\<name>", or the temporary
// folder itself when that folder cannot be made. The first call creates
// g_simpleLog and rotates the previous file; later calls keep that logger.
void InitLogFile(const wchar_t* name);
