/* Watches the virtual display for the loading screen's logo for scripts/first-paint, a few milliseconds apart
 * (the screen is read through shared memory where the server offers it), so the moment it reports is not
 * blurred by the time a check takes. Commands on standard input, one per line:
 *
 *     logo    waits until the logo's green shows, then prints the CLOCK_MONOTONIC time it was seen, in seconds
 *     clear   waits until no logo shows (at most 10 s), then prints "clear" or "still"
 *
 * The logo's green is the only green of the first screen: a pixel whose green is well above its red and blue.
 * Every fourth pixel of every fourth row is looked at; the logo is far larger than that. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

enum { STEP = 4 };

static double now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static void pause_ms(long ms) {
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, NULL);
}

struct screen {
    Display* display;
    Window root;
    int width, height;
    XImage* image;
    XShmSegmentInfo shm;
    int shared;
};

static int open_screen(struct screen* s) {
    memset(s, 0, sizeof *s);
    s->display = XOpenDisplay(NULL);
    if (!s->display) return 0;
    int n = DefaultScreen(s->display);
    s->root = RootWindow(s->display, n);
    s->width = DisplayWidth(s->display, n);
    s->height = DisplayHeight(s->display, n);
    if (XShmQueryExtension(s->display)) {
        s->image = XShmCreateImage(s->display, DefaultVisual(s->display, n), (unsigned)DefaultDepth(s->display, n),
                                   ZPixmap, NULL, &s->shm, (unsigned)s->width, (unsigned)s->height);
        if (s->image) {
            s->shm.shmid = shmget(IPC_PRIVATE, (size_t)s->image->bytes_per_line * (size_t)s->height, IPC_CREAT | 0600);
            if (s->shm.shmid >= 0) {
                s->shm.shmaddr = s->image->data = shmat(s->shm.shmid, NULL, 0);
                s->shm.readOnly = False;
                if (s->shm.shmaddr != (char*)-1 && XShmAttach(s->display, &s->shm)) {
                    XSync(s->display, False);
                    /* Removed once both sides are attached: it goes when the last of them detaches. */
                    shmctl(s->shm.shmid, IPC_RMID, NULL);
                    s->shared = 1;
                    return 1;
                }
                shmctl(s->shm.shmid, IPC_RMID, NULL);
            }
            s->image->data = NULL;
            XDestroyImage(s->image);
            s->image = NULL;
        }
    }
    return 1;
}

static int is_green(unsigned long pixel, const XImage* image) {
    /* The usual 24-bit layouts keep each channel in one byte of the pixel. */
    int r = (int)((pixel & image->red_mask) >> (__builtin_ctzl(image->red_mask)));
    int g = (int)((pixel & image->green_mask) >> (__builtin_ctzl(image->green_mask)));
    int b = (int)((pixel & image->blue_mask) >> (__builtin_ctzl(image->blue_mask)));
    return g - r > 60 && g - b > 30;
}

static int shows_logo(struct screen* s) {
    XImage* image = NULL;
    if (s->shared) {
        if (!XShmGetImage(s->display, s->root, s->image, 0, 0, AllPlanes)) return 0;
        image = s->image;
    } else {
        image = XGetImage(s->display, s->root, 0, 0, (unsigned)s->width, (unsigned)s->height, AllPlanes, ZPixmap);
        if (!image) return 0;
    }
    int found = 0;
    const int fast = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int y = 0; y < s->height && !found; y += STEP) {
        const unsigned char* row = (const unsigned char*)image->data + (size_t)y * (size_t)image->bytes_per_line;
        for (int x = 0; x < s->width; x += STEP) {
            unsigned long pixel;
            if (fast) {
                const unsigned char* p = row + (size_t)x * 4;
                pixel = (unsigned long)p[0] | (unsigned long)p[1] << 8 | (unsigned long)p[2] << 16;
            } else {
                pixel = XGetPixel(image, x, y);
            }
            if (is_green(pixel, image)) {
                found = 1;
                break;
            }
        }
    }
    if (!s->shared) XDestroyImage(image);
    return found;
}

int main(void) {
    struct screen s;
    if (!open_screen(&s)) {
        fprintf(stderr, "first-paint-watch: cannot open the display\n");
        return 1;
    }
    char line[64];
    setvbuf(stdout, NULL, _IOLBF, 0);
    while (fgets(line, sizeof line, stdin)) {
        if (strncmp(line, "logo", 4) == 0) {
            while (!shows_logo(&s)) pause_ms(2);
            printf("%.6f\n", now());
        } else if (strncmp(line, "clear", 5) == 0) {
            double deadline = now() + 10.0;
            int shown = 1;
            while ((shown = shows_logo(&s)) && now() < deadline) pause_ms(20);
            printf(shown ? "still\n" : "clear\n");
        } else {
            fprintf(stderr, "first-paint-watch: unknown command %s", line);
            return 2;
        }
    }
    if (s.shared) {
        XShmDetach(s.display, &s.shm);
        shmdt(s.shm.shmaddr);
    }
    XCloseDisplay(s.display);
    return 0;
}
