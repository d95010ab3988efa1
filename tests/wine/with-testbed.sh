#!/usr/bin/env bash
# Placeholder until the Wine test bed lands: runs the command as it is.
exec "$@"
