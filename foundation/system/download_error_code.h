#pragma once
// The result of one download as the download engine reports it. The numbers
// travel into analytics and track reports, so they never change.
enum DownloadErrorCode {
    DOWNLOAD_OK = 0,
    DOWNLOAD_ALREADY_DONE = 1,            // the target file was already complete: also a success
    DOWNLOAD_CONNECT_FAILED = 2,
    DOWNLOAD_RECEIVE_FAILED = 3,
    DOWNLOAD_SEND_FAILED = 4,
    DOWNLOAD_SITE_INFO_FAILED = 5,        // the file size was not obtainable
    DOWNLOAD_TASK_ALLOC_FAILED = 6,
    DOWNLOAD_BUFFER_ERROR = 7,
    DOWNLOAD_PARAMETER_ERROR = 8,
    DOWNLOAD_FILE_OPERATION_FAILED = 9,
    DOWNLOAD_DISK_FULL = 10,
    DOWNLOAD_MD5_MISMATCH = 11,
    DOWNLOAD_SIZE_MISMATCH = 12,
    DOWNLOAD_CANCELED = 13,
    DOWNLOAD_STALLED = 14,
    DOWNLOAD_UNKNOWN_ERROR = 15,
    DOWNLOAD_END_EVENT_ERROR = 16,
    DOWNLOAD_SAVE_PATH_ERROR = 17,
    DOWNLOAD_PID_ERROR = 18,
    DOWNLOAD_URL_ERROR = 19,
    DOWNLOAD_URL_PARSE_ERROR = 20,
    DOWNLOAD_THREAD_CREATE_ERROR = 21,
    DOWNLOAD_TIMEOUT = 22,
    DOWNLOAD_SSL_VERIFY_FAILED = 23,
    DOWNLOAD_DNS_FAILED = 24,
    DOWNLOAD_TOO_MANY_REDIRECTS = 25,
    DOWNLOAD_SERVER_CLOSED = 26,
    DOWNLOAD_OTHER_TRANSFER_ERROR = 27,   // any other transfer error; has no text of its own
};
