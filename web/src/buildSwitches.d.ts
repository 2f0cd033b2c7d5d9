// The two switches of the front end's build, set by vite.config.js from the environment of the
// build (WENDLE_WATERMARK_WORKSPACE=1, WENDLE_AGENT_PANEL=1). Both are false in the product. Each is
// tested where it is used, so that the build drops the screen behind it, not only hides it.
declare const __WENDLE_WATERMARK_WORKSPACE__: boolean;
declare const __WENDLE_AGENT_PANEL__: boolean;
