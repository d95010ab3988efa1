/*
 * placeholders.h -- what arguments each script text receives, and whether a
 * text's placeholders fit them.
 *
 * Texts are formatted with wsprintfA, which reads one argument per
 * placeholder with no way to check it: a "%s" where a number is passed
 * reads memory at that number.  So a text is formatted only when its
 * placeholders fit the arguments the program passes; otherwise it is shown
 * as it stands.
 */
#ifndef PLACEHOLDERS_H
#define PLACEHOLDERS_H

/*
 * The arguments the program passes with a script text, one letter each in
 * order: 's' a text, 'd' a number (also a character for "%c").  "" for a
 * plain text.  Keys not in the table are plain texts too.
 */
const char *ScriptTextArguments(const char *key);

/*
 * 1 when every placeholder of text is one wsprintfA reads (optional "-",
 * "#" and "0" in that order, width, ".precision", "l" or "h", then c, d, i,
 * u, x, X or s;
 * "%%" is a plain percent sign) and the placeholders, in order, take no more
 * arguments than args lists and each of the kind it lists ('s' for "%s" or
 * "%hs"; 'd' for the numeric ones and "%c").  Fewer placeholders than
 * arguments fit.  0 otherwise, also for "%S", "%ls" (wide texts), a "*"
 * width or a lone "%" at the end.
 */
int PlaceholdersFit(const char *text, const char *args);

/* The kinds of text's placeholders in order ("ds" for "%d files: %s"),
 * written into out (size bytes); returns 0 when one is not readable as
 * PlaceholdersFit describes, or out is too small. */
int ReadPlaceholders(const char *text, char *out, unsigned size);

#endif
