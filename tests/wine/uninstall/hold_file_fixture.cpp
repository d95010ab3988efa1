/*
 * hold_file_fixture.cpp -- keep a file open with no sharing, as a program
 * that uses it would.
 *
 *   hold_file_fixture.exe FILE RELEASE
 *
 * Opens FILE for reading and writing with share mode 0, prints "holding"
 * and waits until the file RELEASE exists (at most 120 s), then closes FILE.
 * Exit: 0 released, 1 FILE could not be opened, 2 usage, 3 never released.
 */
#include <windows.h>

#include <stdio.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        fputs("usage: hold_file_fixture FILE RELEASE\n", stderr);
        return 2;
    }
    HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "hold_file_fixture: cannot open %s (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    printf("holding\n");
    fflush(stdout);
    int rc = 3;
    for (int i = 0; i < 1200; i++) {
        if (GetFileAttributesA(argv[2]) != INVALID_FILE_ATTRIBUTES) {
            rc = 0;
            break;
        }
        Sleep(100);
    }
    CloseHandle(file);
    return rc;
}
