// A module worker: `import.meta` exists only in modules, so its answer proves the module form.
postMessage({ ready: true, origin: new URL(import.meta.url).origin });
