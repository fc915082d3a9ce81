// The host logic that needs no window; its pieces live in host/model.
