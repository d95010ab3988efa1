/*
 * product_window_fixture.cpp -- a stand-in for one of the product's running
 * programs: a top-level window of the class given.
 *
 *   product_window_fixture.exe CLASS close|stay
 *
 * "close": the window closes on WM_CLOSE and the program exits with the
 * message's wParam (the uninstaller sends 69).  "stay": WM_CLOSE is ignored;
 * the program runs until its prefix is stopped.  Prints "ready" once the
 * window exists.  Exit 2: usage or no window.
 */
#include <windows.h>

#include <stdio.h>
#include <string.h>

static int Stay;
static WPARAM CloseParam;

static LRESULT CALLBACK ProductWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CLOSE:
        if (Stay)
            return 0;
        CloseParam = wParam;
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

int main(int argc, char **argv)
{
    if (argc != 3 || (strcmp(argv[2], "close") != 0 && strcmp(argv[2], "stay") != 0)) {
        fputs("usage: product_window_fixture CLASS close|stay\n", stderr);
        return 2;
    }
    Stay = strcmp(argv[2], "stay") == 0;
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = ProductWndProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = argv[1];
    if (!RegisterClassA(&wc))
        return 2;
    HWND hwnd = CreateWindowA(argv[1], "Product", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                              NULL, NULL, wc.hInstance, NULL);
    if (hwnd == NULL)
        return 2;
    printf("ready\n");
    fflush(stdout);
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return (int)CloseParam;
}
