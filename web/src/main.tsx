import './app.css';
import { createRoot } from 'react-dom/client';

function App() {
  return <p>Wendle</p>;
}

createRoot(document.getElementById('root')!).render(<App />);
